export type ClassName = string | false | null | undefined;

// Class lists are joined, never merged: of two conflicting utilities the later one in the
// style sheet wins, whatever their order here.
export function cx(...classes: ClassName[]): string {
  return classes.filter(Boolean).join(" ");
}
