// The freeform composer's binding chips: who is in the shot and where they stand, the
// place, the props, and which reference image each binding sends.
import { useState, type ReactNode } from "react";
import type { Asset, AssetCategory, AssetReferenceImage, StoryboardShotItem } from "../../../bindings/types";
import { PopupChip, PopupSection } from "../generation/popup_chip";
import { StarIcon } from "../generation/reference_tile";
import { ChipIcon } from "./chip_icons";
import { PLACEMENT_LETTERS, PLACEMENTS, readChoice, type Placement } from "./freeform_vocabulary";
import { findVersion, groupedOptions, locationOptions, nameOf, propOptions, subjectOptions, type BindingOption, type FigureId } from "./shot_bindings";
import type { ShotEditorService } from "./shot_editor_service";
import type { ShotEdits } from "./shot_edits";

export interface ReferenceImages {
  getImages: (versionId: string) => readonly AssetReferenceImage[];
  getSrc: (image: AssetReferenceImage) => string | null;
}

export interface BindingChipsProps {
  editor: ShotEditorService;
  edits: ShotEdits;
  items: readonly StoryboardShotItem[];
  assets: readonly Asset[];
  sections: readonly AssetCategory[];
  images: ReferenceImages;
}

const PLACEMENT_HELP = "Where this character stands in the frame. Center is exclusive — taking it hands the previous holder your old spot.";
const POSE_NOTE = "A physical action already in progress — never a mood.";

function OptionList({ heading, options, empty, onPick }: { heading: string; options: readonly BindingOption[]; empty: string; onPick: (option: BindingOption) => void }) {
  const groups = groupedOptions(options);
  return (
    <PopupSection heading={`${heading} · ${options.length}`}>
      {options.length === 0 ? (
        <p className="gen-hint">{empty}</p>
      ) : (
        groups.map((group) => (
          <div key={group.label ?? ""} className="shot-option-group">
            {group.label !== null && <h5 className="gen-section-heading">{group.label}</h5>}
            {group.options.map((option) => (
              <button key={option.assetId} type="button" className="gen-option shot-option" onClick={() => onPick(option)}>
                {option.name}
                {group.label !== null && <span className="shot-option-badge">{group.label}</span>}
              </button>
            ))}
          </div>
        ))
      )}
    </PopupSection>
  );
}

/** A chip with its remove button beside it. */
function Removable({ label, onRemove, children }: { label: string; onRemove: () => void; children: ReactNode }) {
  return (
    <span className="shot-bound">
      {children}
      <button type="button" className="sb-icon-button shot-bound-remove" aria-label={`Remove ${label}`} title="Remove from this shot" onClick={onRemove}>
        <ChipIcon name="remove" size={12} />
      </button>
    </span>
  );
}

function PoseBox({ pose, further, onText, onCommit }: { pose: string; further: boolean; onText: (pose: string) => void; onCommit?: ((pose: string) => void) | undefined }) {
  return (
    <PopupSection heading="Pose">
      <input className="shot-pose" aria-label="Pose" placeholder="gripping the relic mid-stride…" value={pose} onChange={(event) => onText(event.target.value)} onBlur={(event) => onCommit?.(event.target.value)} />
      <p className="gen-hint">{further ? `${POSE_NOTE} Saves when you click away.` : POSE_NOTE}</p>
    </PopupSection>
  );
}

function FigureChip({ name, placement, pose, further, onPlace, onPoseText, onPoseCommit, onRemove }: { name: string; placement: Placement; pose: string; further: boolean; onPlace: (placement: Placement) => void; onPoseText: (pose: string) => void; onPoseCommit?: (pose: string) => void; onRemove: () => void }) {
  const letter = PLACEMENT_LETTERS[placement];
  const label = letter === "" ? name : `${name} · ${letter}`;
  return (
    <Removable label={label} onRemove={onRemove}>
      <PopupChip icon={<ChipIcon name="character" />} label={label} title={`Character: ${name}`}>
        <PopupSection heading="Placement">
          <div className="gen-chip-row">
            {PLACEMENTS.map((choice) => (
              <button key={choice.value} type="button" className={`gen-option${choice.value === placement ? " gen-option--on" : ""}`} aria-pressed={choice.value === placement} onClick={() => onPlace(choice.value)}>
                {choice.label}
              </button>
            ))}
          </div>
          <p className="gen-hint">{PLACEMENT_HELP}</p>
        </PopupSection>
        <PoseBox pose={pose} further={further} onText={onPoseText} onCommit={onPoseCommit} />
      </PopupChip>
    </Removable>
  );
}

/** A further character's pose is typed locally and written when the box loses focus. */
function FurtherCharacter({ editor, item, name }: { editor: ShotEditorService; item: StoryboardShotItem; name: string }) {
  const [pose, setPose] = useState<{ for: string; text: string } | null>(null);
  const text = pose?.for === item.pose ? pose.text : item.pose;
  const target: FigureId = { kind: "item", itemId: item.id };
  return (
    <FigureChip
      name={name}
      placement={readChoice(PLACEMENTS, item.placement)}
      pose={text}
      further
      onPlace={(placement) => void editor.placeCharacter(target, placement)}
      onPoseText={(next) => setPose({ for: item.pose, text: next })}
      onPoseCommit={(next) => void editor.setItemPose(item.id, next)}
      onRemove={() => void editor.removeItem(item.id)}
    />
  );
}

function ImageGrid({ images, pinnedId, getSrc, onPick }: { images: readonly AssetReferenceImage[]; pinnedId: string | null; getSrc: ReferenceImages["getSrc"]; onPick: (imageId: string) => void }) {
  const rendered = images.filter((image) => image.status === "rendered");
  if (rendered.length === 0) return <p className="gen-hint">No rendered reference images yet — generate one in the Library.</p>;
  return (
    <div className="shot-ref-grid">
      {rendered.map((image) => {
        const src = getSrc(image);
        const title = image.label.trim() !== "" ? image.label : image.starred ? "Starred reference" : "Reference image";
        return (
          <button key={image.id} type="button" className={`shot-ref-pick${image.id === pinnedId ? " shot-ref-pick--on" : ""}`} title={title} aria-pressed={image.id === pinnedId} onClick={() => onPick(image.id)}>
            {src !== null && <img src={src} alt={title} />}
            {image.starred && (
              <span className="shot-ref-star">
                <StarIcon filled size={12} />
              </span>
            )}
          </button>
        );
      })}
    </div>
  );
}

export function BindingChips({ editor, edits, items, assets, sections, images }: BindingChipsProps) {
  const subject = findVersion(assets, edits.subjectVersionId);
  const location = findVersion(assets, edits.locationVersionId);
  const subjectItems = items.filter((item) => item.role === "subject");
  const props = items.filter((item) => item.role !== "subject");
  const hasSubject = edits.subjectVersionId !== null;
  const characters = subjectOptions(assets, sections, items, subject?.asset.id ?? null);
  const places = locationOptions(assets, sections);
  const propChoices = propOptions(assets, sections, items);
  const itemSection = sections.find((section) => section.isBuiltin && section.baseKind === "item")?.label ?? "Items";
  const versionName = (versionId: string, fallback: string) => {
    const found = findVersion(assets, versionId);
    return found === null ? fallback : nameOf(found.version);
  };
  const nothingBound = !hasSubject && edits.locationVersionId === null && items.length === 0;
  const anyPinned = edits.subjectReferenceImageId !== null || edits.locationReferenceImageId !== null || items.some((item) => (item.referenceImageId ?? null) !== null);

  return (
    <>
      <PopupChip icon={<ChipIcon name="character" />} label="Character" title={hasSubject ? "Add another character to this shot" : "Bind a character to this shot"}>
        <OptionList
          heading={hasSubject ? "Add another character" : "Character"}
          options={characters}
          empty={hasSubject ? "No more characters available — create one in the Library." : "No characters available — create one in the Library."}
          onPick={(option) => void (hasSubject ? editor.addItem(option.assetId, option.versionId, "subject") : editor.pickSubjectVersion(option.versionId))}
        />
      </PopupChip>
      {hasSubject && (
        <FigureChip
          name={subject === null ? "Character (unresolved)" : nameOf(subject.version)}
          placement={edits.subjectPlacement}
          pose={edits.subjectPose}
          further={false}
          onPlace={(placement) => void editor.placeCharacter({ kind: "subject" }, placement)}
          onPoseText={(subjectPose) => editor.edit({ subjectPose })}
          onRemove={() => void editor.pickSubjectVersion(null)}
        />
      )}
      {subjectItems.map((item) => (
        <FurtherCharacter key={item.id} editor={editor} item={item} name={versionName(item.assetVersionId, "Character (unresolved)")} />
      ))}

      {edits.locationVersionId === null ? (
        <PopupChip icon={<ChipIcon name="location" />} label="Location" title="Bind a location to this shot">
          <OptionList heading="Location" options={places} empty="No locations available — create one in the Library." onPick={(option) => editor.pickLocationVersion(option.versionId)} />
        </PopupChip>
      ) : (
        <Removable label={location === null ? "Location (unresolved)" : nameOf(location.version)} onRemove={() => editor.pickLocationVersion(null)}>
          <PopupChip icon={<ChipIcon name="location" />} label={location === null ? "Location (unresolved)" : nameOf(location.version)} title={`Location: ${location === null ? "Location (unresolved)" : nameOf(location.version)}`}>
            <OptionList heading="Change location" options={places} empty="No locations available — create one in the Library." onPick={(option) => editor.pickLocationVersion(option.versionId)} />
          </PopupChip>
        </Removable>
      )}

      <PopupChip icon={<ChipIcon name="item" />} label="Item" title="Attach a prop or object to this shot">
        <OptionList heading={itemSection} options={propChoices} empty="No items available — create one in the Library." onPick={(option) => void editor.addItem(option.assetId, option.versionId, "item")} />
      </PopupChip>
      {props.map((item) => {
        const found = findVersion(assets, item.assetVersionId);
        const name = found === null ? "Item (unresolved)" : nameOf(found.version);
        const versions = assets.find((asset) => asset.id === item.assetId)?.versions ?? [];
        return (
          <Removable key={item.id} label={name} onRemove={() => void editor.removeItem(item.id)}>
            <PopupChip icon={<ChipIcon name="item" />} label={name} title={`Item: ${name}`}>
              <PopupSection heading="Version">
                <div className="gen-chip-row">
                  {versions.map((version) => (
                    <button key={version.id} type="button" className={`gen-option${version.id === item.assetVersionId ? " gen-option--on" : ""}`} aria-pressed={version.id === item.assetVersionId} onClick={() => version.id !== item.assetVersionId && void editor.setItemVersion(item.id, version.id)}>
                      v{version.versionNumber}
                      {version.label.trim() === "" ? "" : ` · ${version.label}`}
                    </button>
                  ))}
                </div>
              </PopupSection>
            </PopupChip>
          </Removable>
        );
      })}

      <PopupChip
        icon={<ChipIcon name="image" />}
        label="Image ref"
        title={nothingBound ? "Bind a character, location or item first — there is nothing to pick a reference for yet" : "Pick which reference image each binding sends"}
        dot={anyPinned}
        disabled={nothingBound}
      >
        <p className="gen-hint">Defaults to the version’s starred reference — pick another to pin it to this shot. Click a pinned character or location image again to clear it.</p>
        {edits.subjectVersionId !== null && (
          <PopupSection heading={subject === null ? "Character (unresolved)" : nameOf(subject.version)}>
            <ImageGrid images={images.getImages(edits.subjectVersionId)} pinnedId={edits.subjectReferenceImageId} getSrc={images.getSrc} onPick={(imageId) => editor.pinImage("subject", imageId)} />
          </PopupSection>
        )}
        {edits.locationVersionId !== null && (
          <PopupSection heading={location === null ? "Location (unresolved)" : nameOf(location.version)}>
            <ImageGrid images={images.getImages(edits.locationVersionId)} pinnedId={edits.locationReferenceImageId} getSrc={images.getSrc} onPick={(imageId) => editor.pinImage("location", imageId)} />
          </PopupSection>
        )}
        {items.map((item) => (
          <PopupSection key={item.id} heading={versionName(item.assetVersionId, item.role === "subject" ? "Character (unresolved)" : "Item (unresolved)")}>
            <ImageGrid images={images.getImages(item.assetVersionId)} pinnedId={item.referenceImageId ?? null} getSrc={images.getSrc} onPick={(imageId) => imageId !== item.referenceImageId && void editor.pinItemImage(item.id, imageId)} />
          </PopupSection>
        ))}
      </PopupChip>
    </>
  );
}
