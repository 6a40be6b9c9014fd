import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { getWritingStats } from "../../bindings/commands";
import type { WritingStats } from "../../bindings/types";
import { Tooltip } from "../../ui/tooltip";
import {
  bars,
  DAILY_GOAL_KEY,
  formatCount,
  MIN_BAR_SHARE,
  overGoal,
  parseGoal,
  sevenDays,
  storedGoal,
  streak,
  streakLabel,
  weekTotal,
  wordCount,
  type Bar,
} from "./writing_stats";

const CHART_HEIGHT = 60;
const LABEL_HEIGHT = 16;
const BAR_WIDTH = 32;
const BAR_GAP = 10;
const MIN_BAR_PX = 2;

function readGoal(): number {
  try {
    return storedGoal(localStorage.getItem(DAILY_GOAL_KEY));
  } catch {
    return storedGoal(null);
  }
}

function WeekChart({ series }: { series: Bar[] }) {
  const width = series.length * BAR_WIDTH + (series.length - 1) * BAR_GAP;
  return (
    <svg
      className="home-week"
      viewBox={`0 0 ${width} ${CHART_HEIGHT + LABEL_HEIGHT}`}
      role="img"
      aria-label="Words written over the last seven days"
    >
      {series.map((bar, index) => {
        const height = Math.max(MIN_BAR_PX, Math.max(MIN_BAR_SHARE, bar.share) * CHART_HEIGHT);
        const x = index * (BAR_WIDTH + BAR_GAP);
        return (
          <g key={`${bar.date}-${index}`}>
            <rect
              className={`home-week__bar home-week__bar--${bar.tone}`}
              x={x}
              y={CHART_HEIGHT - height}
              width={BAR_WIDTH}
              height={height}
              rx={3}
            >
              <title>{`${bar.initial}: ${formatCount(bar.words)} words`}</title>
            </rect>
            <text className="home-week__day" x={x + BAR_WIDTH / 2} y={CHART_HEIGHT + LABEL_HEIGHT - 2} textAnchor="middle">
              {bar.initial}
            </text>
          </g>
        );
      })}
    </svg>
  );
}

/** Today's words against the daily goal, the week as bars, the streak and the month; read once `load` is true. */
export function WritingStatsCard({ load }: { load: boolean }) {
  const [stats, setStats] = useState<WritingStats | null>(null);
  const [goal, setGoal] = useState(readGoal);
  const [editing, setEditing] = useState<string | null>(null);
  // Escape leaves the field; the blur that follows must not store what was typed.
  const cancelled = useRef(false);

  useEffect(() => {
    if (!load) return;
    let live = true;
    void getWritingStats()
      .then((answer) => {
        if (live && answer.status === "ok") setStats(answer.data);
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [load]);

  const days = sevenDays(stats);
  const today = days[days.length - 1]?.words ?? 0;
  const over = overGoal(today, goal);

  const commit = () => {
    if (editing === null || cancelled.current) return;
    const parsed = parseGoal(editing);
    if (parsed !== null) {
      setGoal(parsed);
      try {
        localStorage.setItem(DAILY_GOAL_KEY, String(parsed));
      } catch (error) {
        console.error("[WritingStatsCard] could not store the goal:", error);
      }
    }
    setEditing(null);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") commit();
    if (event.key === "Escape") {
      event.stopPropagation();
      cancelled.current = true;
      setEditing(null);
    }
  };

  return (
    <section className="home-card home-writing" aria-label="Today's writing">
      <header className="home-card__head">
        <h2 className="home-card__title">Today's writing</h2>
        {over !== null && <span className="home-writing__over">{over}</span>}
      </header>
      <div className="home-writing__today">
        <span className="home-writing__words font-display">{formatCount(today)}</span>
        {editing === null ? (
          <Tooltip content="Set daily goal">
            <button type="button" className="home-writing__goal" onClick={() => {
                cancelled.current = false;
                setEditing(String(goal));
              }}>
              {`/ ${formatCount(goal)} words`}
            </button>
          </Tooltip>
        ) : (
          <input
            className="ui-control home-writing__goal-input"
            type="number"
            min={1}
            aria-label="Daily word goal"
            autoFocus
            value={editing}
            onChange={(event) => setEditing(event.target.value)}
            onBlur={commit}
            onKeyDown={onKeyDown}
          />
        )}
      </div>
      <WeekChart series={bars(days, goal)} />
      <footer className="home-writing__foot">
        <span>{streakLabel(streak(days))}</span>
        <span>{`${formatCount(weekTotal(days))} this week`}</span>
      </footer>
      {stats !== null && (
        <p className="home-writing__month">
          {`${wordCount(stats.words_this_month)} this month · ${formatCount(stats.files_edited_today)} ${
            stats.files_edited_today === 1 ? "file" : "files"
          } edited today`}
        </p>
      )}
    </section>
  );
}
