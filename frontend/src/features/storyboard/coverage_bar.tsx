// A chapter's paragraphs as one bar: covered runs filled, each gap a button that starts
// a shot on it.
import type { CoverageRun } from "./coverage";
import { coverageCaption, gapLabel } from "./coverage";

export function CoverageBar({ runs, paragraphCount, onGap }: { runs: readonly CoverageRun[]; paragraphCount: number; onGap: () => void }) {
  return (
    <div className="sb-coverage">
      <div className="sb-coverage-bar">
        {runs.map((run) => {
          const grow = run.last - run.first + 1;
          if (run.covered) return <span key={run.first} className="sb-coverage-run sb-coverage-run--covered" style={{ flexGrow: grow }} />;
          const label = gapLabel(run);
          return <button key={run.first} type="button" className="sb-coverage-run" style={{ flexGrow: grow }} title={label} aria-label={label} onClick={onGap} />;
        })}
      </div>
      <p className="sb-coverage-caption">{coverageCaption(runs, paragraphCount)}</p>
    </div>
  );
}
