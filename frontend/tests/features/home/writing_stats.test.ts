import { describe, expect, it } from "vitest";
import type { WritingStats } from "../../../src/bindings/types";
import {
  bars,
  DEFAULT_DAILY_GOAL,
  overGoal,
  parseGoal,
  sevenDays,
  storedGoal,
  streak,
  streakLabel,
  weekTotal,
  weekdayInitial,
} from "../../../src/features/home/writing_stats";

// 2025-03-17 is a Monday.
const DATES = ["2025-03-17", "2025-03-18", "2025-03-19", "2025-03-20", "2025-03-21", "2025-03-22", "2025-03-23"];
const week = (words: number[]) => words.map((count, index) => ({ date: DATES[index] ?? "", words: count }));

describe("streak", () => {
  it.each<[number[], number, string]>([
    [[0, 5, 0, 3, 4, 0, 7], 1, "1-day streak"],
    [[0, 0, 2, 3, 4, 5, 6], 5, "5-day streak"],
    [[1, 1, 1, 1, 1, 1, 1], 7, "7-day streak"],
    [[3, 4, 5, 6, 7, 8, 0], 0, "No streak yet"],
    [[0, 0, 0, 0, 0, 0, 0], 0, "No streak yet"],
  ])("%j", (words, days, label) => {
    expect(streak(week(words))).toBe(days);
    expect(streakLabel(streak(week(words)))).toBe(label);
  });
});

describe("seven-day series", () => {
  it("gives seven empty days without statistics", () => {
    const days = sevenDays(null);
    expect(days).toHaveLength(7);
    expect(weekTotal(days)).toBe(0);
    expect(bars(days, DEFAULT_DAILY_GOAL).every((bar) => bar.share === 0.03 && bar.initial === "")).toBe(true);
  });

  it("keeps the last seven entries, oldest first", () => {
    const stats: WritingStats = {
      words_this_week: 0,
      words_this_month: 0,
      files_edited_today: 0,
      last_edited_at: null,
      daily_word_counts: [{ date: "2025-03-16", words: 99 }, ...week([1, 2, 3, 4, 5, 6, 7])],
    };
    expect(sevenDays(stats).map((day) => day.words)).toEqual([1, 2, 3, 4, 5, 6, 7]);
  });

  it("scales to the goal, tints today and the streak, labels Monday to Sunday", () => {
    const series = bars(week([0, 500, 0, 1000, 0, 1000, 2000]), 4000);
    expect(series.map((bar) => bar.initial)).toEqual(["M", "T", "W", "T", "F", "S", "S"]);
    expect(series.map((bar) => bar.share)).toEqual([0.03, 0.125, 0.03, 0.25, 0.03, 0.25, 0.5]);
    expect(series.map((bar) => bar.tone)).toEqual(["rest", "rest", "rest", "rest", "rest", "streak", "today"]);
  });

  it("scales to the best day once it passes the goal", () => {
    expect(bars(week([0, 0, 0, 0, 0, 3000, 6000]), 2000).map((bar) => bar.share).slice(-2)).toEqual([0.5, 1]);
  });

  it.each<[string, string]>([
    ["2025-03-23", "S"],
    ["2024-02-29", "T"],
    ["not a date", ""],
    ["", ""],
  ])("weekday initial of %s", (date, initial) => expect(weekdayInitial(date)).toBe(initial));
});

describe("daily goal", () => {
  it.each<[string | null, number | null, number]>([
    [null, null, 2000],
    ["1500", 1500, 1500],
    [" 300 ", 300, 300],
    ["0", null, 2000],
    ["", null, 2000],
    ["-5", null, 2000],
    ["12.5", null, 2000],
    ["abc", null, 2000],
    ["99999999999999999999", null, 2000],
  ])("%j parses to %j and reads as %d", (text, parsed, stored) => {
    expect(parseGoal(text)).toBe(parsed);
    expect(storedGoal(text)).toBe(stored);
  });

  it.each<[number, number, string | null]>([
    [2500, 2000, "+500 over goal"],
    [2000, 2000, null],
    [12500, 2000, "+10,500 over goal"],
  ])("today %d against %d", (today, goal, note) => expect(overGoal(today, goal)).toBe(note));
});
