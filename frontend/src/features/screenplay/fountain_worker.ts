// The Fountain worker: turns a screenplay document into Fountain text away from the page,
// so a debounced save of a long script never holds up typing.
import { docToFountain } from "./doc_to_fountain";
import { errorText } from "../shell/error_sentences";
import type { FountainReply, FountainRequest } from "./fountain_worker_client";

const scope = self as unknown as { onmessage: ((event: MessageEvent<FountainRequest>) => void) | null; postMessage: (reply: FountainReply) => void };

scope.onmessage = (event) => {
  const { id, json } = event.data;
  try {
    scope.postMessage({ id, fountain: docToFountain(json) });
  } catch (error) {
    scope.postMessage({ id, error: errorText(error) });
  }
};
