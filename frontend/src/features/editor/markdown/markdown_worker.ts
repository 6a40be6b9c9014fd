// The markdown worker: serialises documents for debounced saves so that typing never
// waits on a long document. One message at a time, in arrival order.
import type { JsonNode } from "./editor_json";
import { jsonToMarkdown } from "./json_to_markdown";
import type { MarkdownReply, MarkdownRequest } from "./markdown_worker_protocol";

const scope = self as unknown as { onmessage: ((event: MessageEvent<MarkdownRequest>) => void) | null; postMessage: (reply: MarkdownReply) => void };

scope.onmessage = (event) => {
  const { id, json } = event.data;
  try {
    scope.postMessage({ id, markdown: jsonToMarkdown(json as JsonNode) });
  } catch (error) {
    scope.postMessage({ id, error: String(error) });
  }
};
