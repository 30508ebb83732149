// A text shortened to at most `limit` characters, ellipsis included, at the end of a word: the
// cut falls on the last white space that leaves room for the ellipsis. Only a first word longer
// than the limit, which has no end to cut at, is cut inside.
export function cutAtWord(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const room = text.slice(0, limit);
  const space = room.search(/\s\S*$/);
  const kept = space > 0 ? room.slice(0, space).trimEnd() : room.slice(0, -1);
  return `${kept}…`;
}
