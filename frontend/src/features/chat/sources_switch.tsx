// The project-sources switch under the chat input, with what the knowledge base holds.
import { Switch } from "../../ui/switch";
import { Tooltip } from "../../ui/tooltip";
import { sourcesTooltip } from "./model_menu";
import type { ChatInputModel } from "./use_chat_input";

export function SourcesSwitch({ input }: { input: ChatInputModel }) {
  const { sourcesOn } = input;
  return (
    <Tooltip content={sourcesTooltip(sourcesOn, input.needsSetup, input.restricted)} delay={500}>
      <span className="chat-sources-switch">
        <Switch checked={sourcesOn} onChange={input.toggleSources} label="Project sources" />
        <span className="chat-muted">
          {sourcesOn ? (
            input.statistics
          ) : (
            <>
              <s>📚</s> Sources off
            </>
          )}
        </span>
      </span>
    </Tooltip>
  );
}
