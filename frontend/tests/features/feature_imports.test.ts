// The features import one another in one direction only: no circle of features, however long,
// and none between two. A circle would mean neither can be read, tested or moved without the other.
import { describe, expect, it } from "vitest";

// Every feature's source text, keyed by its path below src/features/.
const SOURCES = Object.fromEntries(
  Object.entries(import.meta.glob<string>("../../src/features/**/*.{ts,tsx}", { query: "?raw", import: "default", eager: true })).map(
    ([path, text]) => [path.replace("../../src/features/", ""), text],
  ),
);

/** The path below src/features/ that a relative import of `file` names, or null outside it. */
function importedPath(file: string, specifier: string): string | null {
  const parts = file.split("/").slice(0, -1);
  for (const part of specifier.split("/")) {
    if (part === "..") {
      if (parts.pop() === undefined) return null;
    } else if (part !== ".") parts.push(part);
  }
  return parts.length === 0 ? null : parts.join("/");
}

/** Each feature's imports of other features, with a file that makes each. */
function featureImports(): Map<string, Map<string, string>> {
  const graph = new Map<string, Map<string, string>>();
  for (const [file, text] of Object.entries(SOURCES)) {
    const from = file.split("/")[0]!;
    for (const [, specifier] of text.matchAll(/(?:from|import\()\s*["'](\.[^"']+)["']/g)) {
      const to = importedPath(file, specifier!)?.split("/")[0];
      if (to === undefined || to === from) continue;
      if (!graph.has(from)) graph.set(from, new Map());
      graph.get(from)!.set(to, file);
    }
  }
  return graph;
}

/** A circle through the graph as "a -> b -> a" with the files that make it, or null. */
function firstCircle(graph: Map<string, Map<string, string>>): string | null {
  const done = new Set<string>();
  const path: string[] = [];
  const visit = (feature: string): string | null => {
    const at = path.indexOf(feature);
    if (at >= 0) {
      const circle = [...path.slice(at), feature];
      return circle.slice(1).map((to, i) => `${circle[i]} -> ${to} (${graph.get(circle[i]!)!.get(to)})`).join(", ");
    }
    if (done.has(feature)) return null;
    path.push(feature);
    for (const next of graph.get(feature)?.keys() ?? []) {
      const found = visit(next);
      if (found) return found;
    }
    path.pop();
    done.add(feature);
    return null;
  };
  for (const feature of graph.keys()) {
    const found = visit(feature);
    if (found) return found;
  }
  return null;
}

describe("the features' imports", () => {
  it("finds a circle where there is one", () => {
    const graph = new Map([
      ["a", new Map([["b", "a/x.ts"]])],
      ["b", new Map([["c", "b/y.ts"]])],
      ["c", new Map([["a", "c/z.ts"]])],
    ]);
    expect(firstCircle(graph)).toBe("a -> b (a/x.ts), b -> c (b/y.ts), c -> a (c/z.ts)");
    expect(firstCircle(new Map([["a", new Map([["b", "a/x.ts"]])]]))).toBeNull();
  });

  it("go one way only", () => {
    expect(firstCircle(featureImports())).toBeNull();
  });
});
