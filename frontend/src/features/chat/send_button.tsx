// Send, or Stop while a reply that can be stopped streams in.
import type { ChatInputModel } from "./use_chat_input";

const NOT_DOWNLOADED = "AI Assistant model needs to be downloaded first. Go to Settings › Models to get started.";

export function SendButton({ input }: { input: ChatInputModel }) {
  if (input.streaming) {
    return (
      <button type="button" className="ui-button ui-button--danger ui-button--sm" onClick={input.stop}>
        Stop
      </button>
    );
  }
  return (
    <span title={input.localNotReady ? NOT_DOWNLOADED : undefined}>
      <button type="button" className="ui-button ui-button--primary ui-button--sm" disabled={input.text.trim() === "" || input.inputDisabled || input.localNotReady} onClick={() => void input.send()}>
        Send
      </button>
    </span>
  );
}
