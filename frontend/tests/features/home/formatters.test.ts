import { describe, expect, it } from "vitest";
import { relativeTime } from "../../../src/features/home/relative_time";
import { firstName, greeting, projectCountLabel } from "../../../src/features/home/project_list";
import { formatCount, wordCount } from "../../../src/features/home/writing_stats";

const NOW = new Date("2025-03-20T12:00:00Z");
const MIN = 60_000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;

describe("relativeTime", () => {
  it.each<[number, string]>([
    [0, "Just now"],
    [59 * 1000, "Just now"],
    [MIN, "1 minute ago"],
    [59 * MIN, "59 minutes ago"],
    [HOUR, "1 hour ago"],
    [23 * HOUR + 59 * MIN, "23 hours ago"],
    [DAY, "1 day ago"],
    [7 * DAY, "7 days ago"],
    [8 * DAY, "1 week ago"],
    [14 * DAY - 1, "1 week ago"],
    [14 * DAY, "2 weeks ago"],
    [400 * DAY, "57 weeks ago"],
  ])("%d ms ago reads %s", (elapsed, text) => {
    expect(relativeTime(new Date(NOW.getTime() - elapsed), NOW)).toBe(text);
  });
});

describe("counts", () => {
  it.each<[number, string, string]>([
    [0, "0 words", "0"],
    [1, "1 word", "1"],
    [2500, "2,500 words", "2,500"],
    [1234567, "1,234,567 words", "1,234,567"],
  ])("%d", (value, words, grouped) => {
    expect(wordCount(value, "en-US")).toBe(words);
    expect(formatCount(value, "en-US")).toBe(grouped);
  });

  it.each<[number, string]>([
    [0, "0 projects"],
    [1, "1 project"],
    [2, "2 projects"],
  ])("%d projects", (count, text) => expect(projectCountLabel(count)).toBe(text));
});

describe("greeting", () => {
  it.each<[number, string]>([
    [0, "Good morning"],
    [11, "Good morning"],
    [12, "Good afternoon"],
    [17, "Good afternoon"],
    [18, "Good evening"],
    [23, "Good evening"],
  ])("at %d:30", (hour, text) => expect(greeting(new Date(2025, 2, 20, hour, 30))).toBe(text));

  it.each<[string | null | undefined, string]>([
    ["Ada Lovelace", "Ada"],
    ["Ada", "Ada"],
    ["", "there"],
    ["   ", "there"],
    [null, "there"],
    [undefined, "there"],
  ])("first name of %j", (name, first) => expect(firstName(name)).toBe(first));
});
