import { describe, expect, it } from "vitest";
import {
  conversationTitle,
  formatChars,
  sourceLabel,
  sourcesSize,
  splitStreamingReply,
  statsLine,
  storedReplyText,
} from "../../../src/features/chat/chat_text";
import { source } from "./fixtures";

describe("conversationTitle", () => {
  it.each<[string, string]>([
    ["   ", "New Chat"],
    ["one two three four five six seven eight nine ten", "one two three four five six"],
    ["  Hello   there  ", "Hello there"],
    ["Supercalifragilisticexpialidocious antidisestablishmentarianism floccinaucinihilipilification", "Supercalifragilisticexpialidocious antidisestab..."],
  ])("%j gives %j", (content, title) => {
    expect(conversationTitle(content)).toBe(title);
  });
});

describe("thinking in a reply", () => {
  it.each<[string, string | null, string]>([
    ["plain answer", null, "plain answer"],
    ["<think>idea</think>Answer", "idea", "Answer"],
    ["<THINK>still going", "still going", ""],
    ["before <think>x</think> after", "x", "before  after"],
    ["stray </think>tag", null, "stray tag"],
  ])("streaming %j", (text, thinking, response) => {
    expect(splitStreamingReply(text)).toEqual({ thinking, response });
  });

  it.each<[string, string]>([
    ["<think>idea</think>Answer", "Answer"],
    ["Answer<think>unfinished", "Answer"],
    ["Steps:\n   1. first\n  2. second\n- keep  indent", "Steps:\n1. first\n2. second\n- keep  indent"],
  ])("stored %j renders %j", (content, shown) => {
    expect(storedReplyText(content)).toBe(shown);
  });
});

describe("source lines", () => {
  it.each<[number, string]>([
    [999, "999 chars"],
    [1000, "1.0 KB"],
    [20480, "20.0 KB"],
    [3 * 1024 * 1024, "3.0 MB"],
  ])("%i characters read as %s", (total, text) => {
    expect(formatChars(total)).toBe(text);
  });

  it("sums content sizes when any source states one, else the snippets", () => {
    expect(sourcesSize([source(1, { contentSize: 15000 }), source(2, { contentSize: 6000 })])).toBe(21000);
    expect(sourcesSize([source(1, { snippet: "abcd" }), source(2, { snippet: "ef" })])).toBe(6);
  });

  it.each<[Parameters<typeof source>[1], string]>([
    [{}, "[3] part3.md"],
    [{ sourceType: "attached", sourceId: "notes.txt" }, "[3] notes.txt (attached)"],
    [{ headingContext: "Act One > Scene 2" }, "[3] part3.md / Scene 2"],
  ])("%j", (fields, label) => {
    expect(sourceLabel(source(3, fields))).toBe(label);
  });

  it.each<[number, number, string]>([
    [0, 0, "📚 No files read yet"],
    [1, 0, "📚 1 file"],
    [3, 1, "📚 3 files · 1 conversation"],
    [0, 2, "📚 2 conversations"],
  ])("%i files and %i conversations", (files, conversations, line) => {
    expect(statsLine({ file_count: files, conversation_count: conversations })).toBe(line);
  });
});
