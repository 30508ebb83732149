import type { installFakeShell } from "./fakeShell";

type Fake = ReturnType<typeof installFakeShell>["fake"];
type Answer = (args: unknown) => unknown;

// Answers the home page's start-up questions as an empty machine would, unless told otherwise;
// an Error as answer is a rejection with its message, as the shell gives it.
export function answerCommands(fake: Fake, answers: Record<string, Answer>) {
  const defaults: Record<string, Answer> = {
    get_printers_cross_platform: () => [],
    get_platform_info: () => ({ os: "linux" }),
  };
  fake.invoke.mockImplementation((command: string, args?: unknown) => {
    const answer = answers[command] ?? defaults[command];
    if (!answer) return Promise.resolve(null);
    try {
      return Promise.resolve(answer(args));
    } catch (error) {
      return Promise.reject((error as Error).message);
    }
  });
}
