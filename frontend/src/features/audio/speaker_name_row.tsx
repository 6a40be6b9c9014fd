// The speaker form's first row: the name with its naming tip, the colour, and the more-options
// menu of a stored speaker.
import { useRef, useState } from "react";
import { Menu } from "../../ui/menu";
import type { NameHighlight } from "./use_name_highlight";
import type { SpeakerFormModel } from "./use_speaker_form";

export function SpeakerNameRow({ form, highlight }: { form: SpeakerFormModel; highlight: NameHighlight }) {
  const { values, set } = form;
  const [moreMenu, setMoreMenu] = useState(false);
  const moreButton = useRef<HTMLButtonElement>(null);
  return (
    <div className="speaker-form__row">
      <span className="speaker-form__name-wrap">
        <input
          className={`speaker-form__name${highlight.shown ? " speaker-form__name--shake" : ""}`}
          aria-label="Name"
          placeholder="e.g. Narrator, Alice, Bob"
          value={values.name}
          onFocus={highlight.hide}
          onChange={(event) => set({ name: event.target.value })}
        />
        {highlight.shown && (
          <span className="ui-tooltip__bubble" role="tooltip">
            Start by naming your voice
          </span>
        )}
      </span>
      <input type="color" title="Speaker color" value={values.color} onChange={(event) => set({ color: event.target.value })} />
      {!form.isNew && (
        <>
          <button ref={moreButton} type="button" title="More options" onClick={() => setMoreMenu(true)}>
            ⋯
          </button>
          <Menu anchor={moreButton} open={moreMenu} onClose={() => setMoreMenu(false)} align="end" items={[{ label: "Delete Speaker", onSelect: () => void form.remove() }]} />
        </>
      )}
    </div>
  );
}
