// The line at the top of a composer while a render waits for a chat reply on its GPU.
import { useGpuWaiting } from "../../gpu/gpu_contention_service";
import { waitingLabel } from "../../gpu/contention_messages";

const WAIT_TITLE = "A reply is never cut off to make room for a render. If it doesn't finish in time you'll be asked whether to keep waiting.";

export function GpuWaitingNotice() {
  const waiting = useGpuWaiting("render_behind_chat");
  if (waiting.length === 0) return null;
  return (
    <div className="gen-gpu-waiting" role="status">
      {waiting.map((record) => (
        <p key={record.poolHost} title={WAIT_TITLE}>
          {waitingLabel(record)}…
        </p>
      ))}
    </div>
  );
}
