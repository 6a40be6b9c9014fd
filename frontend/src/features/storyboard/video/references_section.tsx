// The video workspace's References: the bound character and location images that reference to
// video sends.
import type { NextReference } from "../shot/shot_bindings";

export function ReferencesSection({ references }: { references: readonly NextReference[] }) {
  return (
    <section className="vid-section">
      <h3 className="gen-section-heading">References</h3>
      {references.length === 0 ? (
        <p className="gen-hint">No reference images bound — bind a character or location in the shot workspace.</p>
      ) : (
        <ul className="vid-references">
          {references.map((reference) => (
            <li key={reference.slot}>
              {reference.role} · {reference.label}
            </li>
          ))}
        </ul>
      )}
      <p className="gen-hint">Sent only by Reference to video (text-to-video on the reference model).</p>
    </section>
  );
}
