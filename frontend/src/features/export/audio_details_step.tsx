// The details step of the AAC exports: the audiobook's author, title and cover image.
import { openDialog } from "../../ipc/facilities";
import { assetUrl } from "../../ipc/asset_url";
import { Button } from "../../ui/button";
import { TextInput } from "../../ui/field";
import { chosenPath } from "../files/pdf_import";
import { fileNameOf } from "../shell/path_names";
import type { AudiobookDetails } from "./audio_export_rules";

async function chooseCover(): Promise<string | null> {
  try {
    return chosenPath(await openDialog({ title: "Select cover image", multiple: false, directory: false, filters: [{ name: "Cover Image", extensions: ["jpg", "jpeg", "png"] }] }));
  } catch (error) {
    console.error("[ExportAudioDialog] the file dialog failed:", error);
    return null;
  }
}

export function AudioDetailsStep({ details, onChange }: { details: AudiobookDetails; onChange: (details: AudiobookDetails) => void }) {
  const pickCover = async () => {
    const path = await chooseCover();
    if (path !== null) onChange({ ...details, coverImagePath: path });
  };
  return (
    <>
      <p className="export-dialog__note">Add audiobook details. All fields are optional.</p>
      <TextInput label="Author" placeholder="Author name" value={details.author} onChange={(event) => onChange({ ...details, author: event.target.value })} />
      <TextInput label="Book Title" placeholder="The series or book name" value={details.bookTitle} onChange={(event) => onChange({ ...details, bookTitle: event.target.value })} />
      <div className="ui-field">
        <p className="ui-field__label">Cover Image</p>
        <p className="export-dialog__note">JPEG or PNG, 1400×1400 minimum (3000×3000 ideal), sRGB, under 10 MB.</p>
        {details.coverImagePath === null ? (
          <Button variant="secondary" size="sm" className="export-cover__choose" onClick={() => void pickCover()}>
            Choose Image...
          </Button>
        ) : (
          <div className="export-cover">
            <img className="export-cover__image" src={assetUrl(details.coverImagePath)} alt="" />
            <span>{fileNameOf(details.coverImagePath)}</span>
            <button type="button" className="export-cover__remove" onClick={() => onChange({ ...details, coverImagePath: null })}>
              Remove
            </button>
          </div>
        )}
      </div>
    </>
  );
}
