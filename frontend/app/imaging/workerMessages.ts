// The messages between the page and the image worker.
export interface WorkerRequest {
  type: string;
  data: Record<string, unknown>;
  id: string;
}

export type WorkerReply =
  | { type: "success"; data: unknown; id: string }
  | { type: "error"; error: string; id: string };
