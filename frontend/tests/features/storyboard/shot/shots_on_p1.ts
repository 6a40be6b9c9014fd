// Where the shot editor suites start: a shots service of its own on project p1, over a fake
// shell that lists no shots yet, with the toasts shown recorded.
import { StoryboardShotsService } from "../../../../src/features/storyboard/shots_service";
import { installFakeIpc, type FakeIpc } from "../../../support/fake_ipc";
import { recordToasts } from "../../../support/toasts";

export function shotsOnP1(): { fake: FakeIpc; toasts: string[]; shots: StoryboardShotsService } {
  const toasts = recordToasts();
  const fake = installFakeIpc().answer("list_storyboard_shots", () => []);
  const shots = new StoryboardShotsService();
  shots.setProject("p1");
  return { fake, toasts, shots };
}
