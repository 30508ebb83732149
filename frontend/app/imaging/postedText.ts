// A text posted to the application for a later command call to name as one of its arguments.
// Resolves with its name once the application holds it.
export async function postText(text: string): Promise<string> {
  const name = crypto.randomUUID();
  const response = await fetch(`/call-text/${name}`, {
    method: "POST",
    body: text,
  }).catch(() => null);
  if (!response?.ok) throw new Error("the application could not be reached");
  return name;
}
