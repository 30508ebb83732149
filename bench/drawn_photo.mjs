// A page script that draws a JPEG of arguments[0] × arguments[1] pixels with some structure and
// returns its base64 text: the benchmarks' photos, made where they are printed.
export const DRAW_PHOTO = `
  const [w, h] = arguments;
  const canvas = document.createElement("canvas");
  canvas.width = w;
  canvas.height = h;
  const g = canvas.getContext("2d");
  for (let i = 0; i < 400; i++) {
    g.fillStyle = "hsl(" + ((i * 37) % 360) + ",60%," + (30 + (i % 40)) + "%)";
    g.fillRect((i * 397) % w, (i * 253) % h, w / 6.7, h / 6.7);
  }
  return canvas.toDataURL("image/jpeg", 0.9).split(",")[1];`;
