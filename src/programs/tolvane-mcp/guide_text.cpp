// The guide's text. Every tool name in it is spelled as registered.

#include "programs/tolvane-mcp/guide.hpp"

namespace tolvane::mcp::guide {

namespace {

// A raw string: quotes, backticks and backslashes stand as typed, and the text ends only at a
// closing parenthesis followed by GUIDE and a quote, so that sequence must not occur inside. The
// heading starts right after the opening parenthesis because a line break there would become part
// of the text. Keep the file valid UTF-8, since the JSON library by default throws when it
// serialises anything else. Sections refer to each other by number (section 8 points to the star
// rule in 4.4), and the 8 MB limit appears in both sections 2 and 9, so renumbering or changing
// one means changing the other.
constexpr std::string_view GUIDE = R"GUIDE(# Tolvane MCP — best practices for agents

This guide is served as the resource `tolvane://guide/best-practices` and handed over whole by the `init` prompt. The server's instructions are its short version. It distils what agent-driven story demos taught, plus the parts of the tool contract that are easy to miss. Where a tool's own description and this guide disagree, the tool's description wins.

## 1. Every session

- Call `get_health` first. It fails with `not_running` or `not_signed_in` when there is nothing to talk to. Otherwise it reports `engine_ready` for the standard-voice engine and `capabilities`, the domains this build serves. An empty `capabilities` list means an old build that only does speech: do not call the creation tools against it.
- `list_projects` gives the project ids. With a `project_id` it also returns the file tree and the project's creation settings. `create_project` and `update_project` make and rename projects.
- A fresh project has every creation switch off. Before narration or images call `set_project_settings` with `enable_tts: true` (and `enable_image_gen: true`), then `upsert_speaker`; otherwise `narrate_file` refuses with `tts_disabled` or `speaker_not_found`.
- Written files, shots and assets show in Studio as they land; a new project shows when the project list is next opened or refreshed. A user's unsaved edits win over `write_file`.

## 2. Files and paragraph ids

- Paragraph ids ("p_…") are how narration rows and shots address text. Only top-level prose paragraphs of markdown files get one; headings, blockquotes, lists, tables, code fences and rules do not.
- `read_file` with `include_paragraphs: true` returns the list of id and text. The first such read makes Studio write the file's editor sidecar, so ask for paragraphs only when you need ids.
- `write_file` overwrites the whole file, but every paragraph whose text is unchanged keeps its id, with its audio and its anchored shots. Edit by reading with paragraphs, changing only what must change, and sending the rest back verbatim.
- What markdown cannot express (Fountain screenplay formatting above all) is lost on write: say so before overwriting.
- Content past about 8 MB fails with `request_too_large`. Hidden paths (".studio/" and anything dot-prefixed) are refused.

### The script-formatted story

Write a story meant for a storyboard as a shot list: one blockquote direction card, then one short prose paragraph per shot.

```markdown
> WIDE — the harbour at dawn, fog on the water, Elara on the pier.

Elara waited at the end of the pier until the fog gave the boats back.
```

Cards never become paragraphs, so narration reads pure story, and each prose paragraph maps one-to-one onto a shot whose framing fields the card's wording fills. About 40 shots is a session's worth.

## 3. Narration

- The flow: `set_project_settings` (`enable_tts: true`), `upsert_speaker` (a name and a voice from `list_voices`), `narrate_file`, then poll `get_narration` until `running` is false.
- `narrate_file` returns at once. Status "started" means poll; "nothing_to_do" means everything in scope was already rendered.
- By default only paragraphs that need it are rendered (never narrated, or stale after a text change). `force: true` re-renders, `paragraph_ids` narrows the scope, and `skipped_in_progress` means another run is rendering those: poll, never force.
- `engine_ready` is the preflight for standard voices only; a cloned or fine-tuned voice reports its failures through `get_narration`'s `job_error`.
- Statuses follow the file's current text, so after a `write_file` match entries by id, not by position.
- On an update, `upsert_speaker` replaces the voice only when `voice` is sent.
- `delete_narration` has no undo: ask first.

## 4. Storyboard: the order of work

Consistency comes from references, not from re-describing things in prompts. The pipeline: story analysis, style bible, cover, entities, shots.

### 4.1 Analyse the story first

Every recurring or focal character, location and named prop gets an asset before any shot is made.

### 4.2 Style bible before any image

Call `set_style_bible` with `medium`, `palette`, `light_logic`, an optional `line` and `aspect` (cinema, screen, landscape, poster, plate, square). Bind colours to objects rather than regions, keep one dominant light source per frame, and keep an explicit negative list. `from_style_bible: true` on `generate_asset_reference` or `generate_shot_image` folds the bible's clauses into that prompt, and the reply's `prompt` is the exact text sent. Without the flag the bible is ignored on this path, and a verbatim style block must be prefixed by hand.

### 4.2b The cover first

Create an asset with `asset_type` "cover", a name and a one-line `description` of what is on the cover (no `category_id`; the reply has `is_cover` true while the stored `asset_type` reads "item"). Render its current version with `generate_asset_reference` and `from_style_bible: true`: the bible, then the description, then a fixed cover clause, sized to the bible's aspect unless `width` and `height` are given. Poll `list_assets` with the `asset_id` and `include_reference_images: true` until it is rendered, and look at the image. Editing the bible and re-rendering is the tuning loop. A cover is never bound into a shot and needs no `shot_prompt`; with a blank description the render falls back to the cover's name.

### 4.3 One asset per entity, one location asset per angle

Each version carries `visual_reference_prompt` (for a character, a turnaround sheet of four views at a wide size such as 1344×768) and `shot_prompt` (how a shot names the asset). Make one location asset per camera angle. Bind by version id (`current_version_id`), never by asset id, and use a `snapshot` version for a lasting change of state.

### 4.4 Generate references, then review before multiplying

`generate_asset_reference` returns at once: poll until "rendered" or "error". `prompt_override` replaces the version's prompt for one render. A version's first rendered reference is starred automatically and becomes the default for every bound shot; later renders never take the star and the tools cannot move it, so either pin a later sheet on each shot or delete the starred sheet first and then generate the replacement. Show each sheet to the user before building shots on it.

### 4.5 Shots: create, then pin

`upsert_shot` creates with `file_path`, `start_paragraph_id` and `end_paragraph_id` (the same id twice for one paragraph), the framing fields and the bindings. Pins are refused on a create, so a second call sets the reference-image pins. The bindings are `subject_asset_version_id`, `location_asset_version_id` and `items` (each `asset_id` with `role` "item" or "subject", each asset once). The vocabularies:

| field | values |
|---|---|
| `framing` | wide, medium, close, pov, over_shoulder |
| `camera_height` | ground, chest, eye, high |
| `subject_scale` | speck, distant, medium, full, dominant |
| `subject_placement` | left, right, centre, together |
| `anchor_position` | start, end |

`subject_pose` is free text. Two shots on one range with `anchor_position` start and end split that passage's narration. After a create that failed partway, the error's data carries `created: true` and the new `shot_id`: continue with that id.

### 4.6 Render

`generate_shot_image` takes the full prompt and appends nothing from the shot; `from_style_bible: true` prefixes the bible. Poll `list_shots` with `shot_id` and `include_generations: true`. A shot's first successful render becomes its chosen image (`chosen_generation_id` changes it). `use_subject_reference` defaults on when a subject is bound. `quality` (draft, final) applies to the ComfyUI route only. Record the seed of approved renders.

## 5. Consistency rules the demos paid for

- In two-character shots, repeat each character's distinguishing negative.
- Render recurring details from the reference that established them, or give them an asset of their own.
- Restate scale in action shots.
- Put lasting state changes into snapshot versions.

## 6. Polling without drowning

- Poll narrowly: `list_shots` with `shot_id`, `list_assets` with `asset_id`. A whole-board listing with generations costs roughly 25k tokens per poll.
- The generation tools may return a null id when the entry had not registered within the grace window; the first poll carries it.
- `pending_job` reports a run that failed before any entry existed.
- Never resubmit while a run is in flight: `generation_in_progress` and `narration_in_progress` are refusals.
- Renders take seconds to minutes; long narration takes minutes.

## 7. Upsert semantics, in one place

For `upsert_shot`, `upsert_asset`, `upsert_speaker`, `set_project_settings` and `set_style_bible`:

| to | send |
|---|---|
| leave a field unchanged | omit it; there is no "keep" value |
| empty a text field | "" (title, beat_description, prompt_text, style_id, subject_pose; line on the bible) |
| empty a choice field | "none" (framing, camera_height, subject_placement, subject_scale) |
| unbind a shot's character or place | clear with subject true or location true, the only way |
| unpin but keep the binding | clear with subject_image true or location_image true |
| replace a shot's props | items, a full replacement; an empty list removes all |
| lock in an asset version | snapshot with a label naming what was finished; an edit in the same call lands first |
| revert an asset | set_current_version_id; nothing is deleted |

## 8. Destructive tools

`delete_project` (needs `confirm: true`), `delete_path`, `delete_narration`, `delete_shot` and `delete_asset` have no undo and no trash: ask the user before each. Check `list_shots` for shots bound to an asset before deleting it. Deleting a version's starred reference leaves its unpinned shots without a reference (see the star rule in 4.4).

## 9. Error codes and what to do

| code | meaning | what to do |
|---|---|---|
| `not_running` | Studio is not running | ask the user to open Tolvane Studio |
| `not_signed_in` | no session in Studio | ask the user to sign in |
| `engine_unavailable` | the speech engine is still loading | wait, check `get_health` again |
| `tts_disabled` | the project's speech switch is off | `set_project_settings` with enable_tts true |
| `speaker_not_found` | no such speaker in the project | `get_narration` for speakers, or `upsert_speaker` |
| `narration_in_progress`, `generation_in_progress` | a run is in flight | poll; do not resubmit |
| `imagegen_unconfigured` | no render route (no ComfyUI, no cloud) | the user sets one up in Studio's image settings |
| `paragraphs_out_of_sync` | narration bookkeeping lost its ids | ask the user to open the file in Studio once, then retry |
| `invalid_input` | a word or id the tool refuses | read the sentence; the offending token is echoed in data |
| `confirm_required` | `delete_project` without confirm true | confirm with the user, then send it |
| `request_too_large` | content over about 8 MB | split the file |

## 10. One-off speech

`text_to_speech` synthesises loose audio (a WAV path) outside any project, and `list_voices` lists the voices. Files land in Studio's cache unless the host sets `TOLVANE_MCP_OUTPUT_DIR`. Audio that belongs to a project is made with narration instead.

---

*For maintainers: this text is built into the sidecar, and the `init` prompt appends it to its own opening. Every tool name in it must be spelled as registered. Distil new lessons from demos into it.*
)GUIDE";

}  // namespace

// The view points at a literal with static lifetime, so callers may keep it without copying. Its
// size counts bytes, not characters: a long dash takes three bytes in UTF-8. The length was taken
// up to the first null character, so one inside the text would cut the guide short there.
std::string_view text() {
    return GUIDE;
}

}  // namespace tolvane::mcp::guide
