// @vitest-environment node
import { fileURLToPath } from "node:url";
import type { Config } from "tailwindcss";
import resolveConfig from "tailwindcss/resolveConfig";
import { build, type Rollup } from "vite";
import { beforeAll, describe, expect, it } from "vitest";

const FRONTEND = fileURLToPath(new URL("..", import.meta.url));

async function builtSheet(): Promise<string> {
  const output = (await build({
    root: FRONTEND,
    logLevel: "silent",
    build: { write: false },
  })) as Rollup.RollupOutput;
  const sheet = output.output.find((file) => file.fileName.endsWith(".css"));
  if (!sheet || sheet.type !== "asset")
    throw new Error("the build made no style sheet");
  return String(sheet.source);
}

// Where a rule first starts in the sheet; -1 when it is missing.
const at = (sheet: string, text: string) => sheet.indexOf(text);

describe("the built style sheet", () => {
  let sheet = "";
  beforeAll(async () => {
    sheet = await builtSheet();
  }, 60_000);

  it("keeps the layers and the application's rules in their fixed order", () => {
    const order = [
      "html,:host{", // the base layer
      ".flex{", // utilities
      "html,body{", // page frame
      "::-webkit-scrollbar-thumb:hover{", // default scrollbars
      "input[type=range]", // range controls
      ".photo-card:hover .delete-button{", // tile delete button
      ".hover\\:", // state variants
      "@media (min-width:640px)", // sm breakpoint
      "@media (prefers-color-scheme:dark)", // dark variants
      ".number-input::-webkit-inner-spin-button", // number field
      ".custom-scrollbar::-webkit-scrollbar{",
      ".left-panel-scrollbar::-webkit-scrollbar{",
      ".right-panel-scrollbar::-webkit-scrollbar{",
      ".velmora-drag-region{", // window dragging
      ".ReactCrop{", // react-image-crop comes last
    ];
    const places = order.map((text) => [text, at(sheet, text)] as const);
    for (const [text, place] of places)
      expect(place, text).toBeGreaterThanOrEqual(0);
    const sorted = [...places]
      .sort((a, b) => a[1] - b[1])
      .map(([text]) => text);
    expect(sorted).toEqual(order);
    // No utility trails behind the application's first rule.
    expect(sheet.lastIndexOf(".shrink-0{")).toBeLessThan(
      at(sheet, "html,body{"),
    );
  });

  it("carries the theme's colours and font stack", async () => {
    const config: { default: Config } = await import(
      "../tailwind.config.js" as string
    );
    const theme = resolveConfig(config.default).theme;
    expect(theme.colors).toMatchObject({
      "apple-blue": "#007AFF",
      "apple-gray": "#F5F5F7",
      "apple-border": "#E5E5EA",
      "apple-button": "#D1D1D6",
      "apple-text": "#1D1D1F",
      "apple-secondary": "#86868B",
    });
    for (const used of [
      ".bg-apple-gray{--tw-bg-opacity:1;background-color:rgb(245 245 247",
      ".text-apple-blue{--tw-text-opacity:1;color:rgb(0 122 255",
      ".border-apple-border{--tw-border-opacity:1;border-color:rgb(229 229 234",
      ".text-apple-text{--tw-text-opacity:1;color:rgb(29 29 31",
      ".text-apple-secondary{--tw-text-opacity:1;color:rgb(134 134 139",
      ".font-apple{font-family:-apple-system,BlinkMacSystemFont,Segoe UI,Roboto,Helvetica Neue,Arial,sans-serif}",
    ]) {
      expect(sheet).toContain(used);
    }
    for (const colour of [
      "#d1d1d6",
      "#86868b",
      "#f5f5f7",
      "#1d1d1f",
      "#e5e5e7",
      "#f8f8f8",
      "#a1a1a6",
    ]) {
      expect(sheet).toContain(colour);
    }
  });

  it("keeps the standard scrollbar properties away from WebKit", () => {
    const outside = sheet.replace(
      /@supports not selector\(::-webkit-scrollbar\)\{(?:[^{}]*\{[^{}]*\})*\}/g,
      "",
    );
    expect(outside).not.toMatch(/scrollbar-(width|color)/);
    expect(sheet).toMatch(
      /@supports not selector\(::-webkit-scrollbar\)\{\.left-panel-scrollbar\{scrollbar-width:thin/,
    );
  });

  it("emits the WebKit prefix of user-select and the arbitrary values the markup names", () => {
    expect(sheet).toContain("-webkit-user-select:none;user-select:none");
    expect(sheet).toContain(".w-\\[240px\\]{width:240px}");
    expect(sheet).toContain(".z-\\[9999\\]{z-index:9999}");
  });
});
