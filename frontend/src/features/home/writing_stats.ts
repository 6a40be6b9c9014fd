// The writing card's figures: the seven days, the streak, the goal and how the bars scale.
import type { DailyWordCount, WritingStats } from "../../bindings/types";

export const DAILY_GOAL_KEY = "dailyWordGoal";
export const DEFAULT_DAILY_GOAL = 2000;
const DAYS_SHOWN = 7;
const WEEKDAY_INITIALS = ["S", "M", "T", "W", "T", "F", "S"];

/** A stored or typed goal: a whole number above zero, else null. */
export function parseGoal(text: string | null): number | null {
  if (text === null || !/^\s*\d+\s*$/.test(text)) return null;
  const goal = Number.parseInt(text, 10);
  return goal > 0 && Number.isSafeInteger(goal) ? goal : null;
}

export function storedGoal(text: string | null): number {
  return parseGoal(text) ?? DEFAULT_DAILY_GOAL;
}

/** The last seven days, oldest first; seven empty days when nothing was read. */
export function sevenDays(stats: WritingStats | null): DailyWordCount[] {
  if (stats === null) return Array.from({ length: DAYS_SHOWN }, () => ({ date: "", words: 0 }));
  return stats.daily_word_counts.slice(-DAYS_SHOWN);
}

/** Consecutive days with words, counting back from today. */
export function streak(days: readonly DailyWordCount[]): number {
  let count = 0;
  for (let i = days.length - 1; i >= 0 && (days[i]?.words ?? 0) > 0; i -= 1) count += 1;
  return count;
}

/** The weekday initial of a "YYYY-MM-DD" date, read as a calendar day; "" when unreadable. */
export function weekdayInitial(date: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (match === null) return "";
  const day = new Date(Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3])));
  return WEEKDAY_INITIALS[day.getUTCDay()] ?? "";
}

export type BarTone = "today" | "streak" | "rest";

export interface Bar {
  date: string;
  initial: string;
  words: number;
  /** Height as a share of the chart, at least 3 %. */
  share: number;
  tone: BarTone;
}

export const MIN_BAR_SHARE = 0.03;

/** The bars in date order, scaled to the larger of the best day and the goal. */
export function bars(days: readonly DailyWordCount[], goal: number): Bar[] {
  const scale = Math.max(goal, ...days.map((day) => day.words));
  const run = streak(days);
  return days.map((day, index) => {
    const fromEnd = days.length - 1 - index;
    const tone: BarTone = fromEnd === 0 ? "today" : fromEnd < run ? "streak" : "rest";
    return {
      date: day.date,
      initial: weekdayInitial(day.date),
      words: day.words,
      share: Math.max(MIN_BAR_SHARE, scale > 0 ? day.words / scale : 0),
      tone,
    };
  });
}

export function weekTotal(days: readonly DailyWordCount[]): number {
  return days.reduce((sum, day) => sum + day.words, 0);
}

/** "+N over goal" once today passes the goal, else null. */
export function overGoal(today: number, goal: number): string | null {
  return today > goal ? `+${formatCount(today - goal)} over goal` : null;
}

export function streakLabel(days: number): string {
  return days > 0 ? `${formatCount(days)}-day streak` : "No streak yet";
}

/** A count with the locale's digit grouping. */
export function formatCount(value: number, locale?: string): string {
  return value.toLocaleString(locale);
}

/** "{n} word(s)" with grouping; singular only for exactly one. */
export function wordCount(value: number, locale?: string): string {
  return `${formatCount(value, locale)} ${value === 1 ? "word" : "words"}`;
}
