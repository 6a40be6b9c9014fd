// Times the desktop shell against the bare WebKitGTK program in the same run,
// both started by WebKitWebDriver under Xvfb with the same page-side scripts.
//   node shell_bench.mjs <tolvane-studio> <bare program> <frontend dist> [launches] [calls]
import { readdirSync, readlinkSync, realpathSync, existsSync } from "node:fs";

import { Harness, until } from "../../tests/e2e/webdriver_harness.mjs";

const [studio, bare, dist, launchesArg, callsArg] = process.argv.slice(2);
const launches = Number(launchesArg ?? 10);
const calls = Number(callsArg ?? 10000);
const harness = new Harness("tolvane-shell-bench-");
const now = () => performance.timeOrigin + performance.now();

const programs = [
  { name: "tolvane-studio", binary: realpathSync(studio), args: ["--automation"], call: "studio" },
  { name: "bare webview", binary: realpathSync(bare), args: [realpathSync(dist), "--automation"], call: "bare" },
];

function pidsOf(binary) {
  return readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .filter((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/exe`) === binary;
      } catch {
        return false;
      }
    });
}

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))];

// Runs in the page: the first animation frame after the load event, on the wall clock.
const FIRST_PAINT = `
  const done = arguments[0];
  const frame = () => requestAnimationFrame(() => done(performance.timeOrigin + performance.now()));
  if (document.readyState === "complete") frame(); else addEventListener("load", frame, { once: true });`;

// Runs in the page: sequential calls, each timed with performance.now().
const RUN = 20;
const ROUND_TRIPS = `
  const RUN = ${RUN};
  const [n, kind, done] = arguments;
  const call = kind === "studio"
    ? () => window.__TOLVANE_IPC__.invoke("get_platform")
    : () => window.webkit.messageHandlers.bench.postMessage("linux");
  (async () => {
    const answer = await call();
    for (let i = 0; i < 500; i++) await call();
    // The page's clock ticks in whole milliseconds here, so runs of calls are
    // timed as well: their per-call times resolve to a fraction of a tick.
    const times = new Float64Array(n);
    const runs = [];
    const begin = performance.now();
    let runStart = begin;
    for (let i = 0; i < n; i++) {
      const start = performance.now();
      await call();
      const end = performance.now();
      times[i] = end - start;
      if ((i + 1) % RUN === 0) {
        runs.push((end - runStart) / RUN);
        runStart = end;
      }
    }
    const total = performance.now() - begin;
    let resolution = Infinity;
    for (let last = performance.now(), i = 0; i < 100000; i++) {
      const t = performance.now();
      if (t > last) { resolution = Math.min(resolution, t - last); last = t; }
    }
    done({ answer, times: Array.from(times), runs, total, resolution });
  })().catch((error) => done({ error: String(error) }));`;

async function main() {
  await harness.startDisplay();
  const { call } = await harness.startDriver();

  async function launch(program, withRoundTrips) {
    const started = now();
    const session = await call("POST", "/session", {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": { binary: program.binary, args: program.args },
          timeouts: { script: 600000 },
        },
      },
    });
    const id = session.sessionId;
    const run = (script, args = []) => call("POST", `/session/${id}/execute/async`, { script, args });
    const painted = await run(FIRST_PAINT);
    const result = { firstPaint: painted - started };
    if (withRoundTrips) {
      const trips = await run(ROUND_TRIPS, [calls, program.call]);
      if (trips.error) throw new Error(`${program.name}: ${trips.error}`);
      result.trips = trips;
    }
    const pids = pidsOf(program.binary);
    await call("DELETE", `/session/${id}/window`).catch(() => {});
    await call("DELETE", `/session/${id}`).catch(() => {});
    // The next launch starts only once this one has gone (the single-instance guard).
    await until(`${program.name} to end`, () => pids.every((pid) => !existsSync(`/proc/${pid}`)), {
      pollMs: 20,
    });
    return result;
  }

  const paints = new Map(programs.map((p) => [p.name, []]));
  const trips = new Map();
  // One warm-up launch each, then the launches interleaved so drift hits both alike.
  for (const program of programs) await launch(program, false);
  for (let i = 0; i < launches; i++) {
    for (const program of programs) {
      const result = await launch(program, i === launches - 1);
      paints.get(program.name).push(result.firstPaint);
      if (result.trips) trips.set(program.name, result.trips);
    }
  }

  const rows = programs.map((program) => {
    const sortedPaints = [...paints.get(program.name)].sort((a, b) => a - b);
    const t = trips.get(program.name);
    const times = [...t.times].sort((a, b) => a - b);
    const runs = [...t.runs].sort((a, b) => a - b);
    return {
      name: program.name,
      paint: quantile(sortedPaints, 0.5),
      p50: quantile(times, 0.5),
      p95: quantile(times, 0.95),
      runP50: quantile(runs, 0.5),
      runP95: quantile(runs, 0.95),
      mean: t.total / calls,
      resolution: t.resolution,
      answer: t.answer,
    };
  });
  const fmt = (ms) => ms.toFixed(3).padStart(10);
  console.log(`launches: ${launches} each (median), round trips: ${calls} each, sequential`);
  const columns = ["first paint", "call p50", "call p95", `${RUN}-run p50`, `${RUN}-run p95`, "mean"];
  const values = (row) => [row.paint, row.p50, row.p95, row.runP50, row.runP95, row.mean];
  console.log(`${"(ms)".padEnd(16)}${columns.map((c) => c.padStart(12)).join("")}`);
  for (const row of rows) console.log(`${row.name.padEnd(16)}${values(row).map((v) => fmt(v).padStart(12)).join("")}`);
  const [ours, peer] = rows;
  const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) : "n/a").padStart(12);
  const peerValues = values(peer);
  console.log(`${"ratio ours/bare".padEnd(16)}${values(ours).map((v, i) => ratio(v, peerValues[i])).join("")}`);
  console.log(`call: one call on the page's clock; ${RUN}-run: per-call time of ${RUN} consecutive calls; mean: all calls`);
  console.log(`answers: ${JSON.stringify(ours.answer)} / ${JSON.stringify(peer.answer)}; ` +
    `performance.now() resolution in the page: ${rows.map((r) => r.resolution.toFixed(4)).join(" / ")} ms`);
  console.log(`first paints ms: ${programs.map((p) => `${p.name} [${paints.get(p.name).map((v) => v.toFixed(0)).join(" ")}]`).join("; ")}`);
}

harness.run(main, { name: "benchmark run", timeoutMs: 900000 });
