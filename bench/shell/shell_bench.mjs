// Times the desktop shell against the bare WebKitGTK program in the same run,
// both started by WebKitWebDriver under Xvfb with the same page-side scripts.
//   node shell_bench.mjs <tolvane-studio> <bare program> <frontend dist> [launches] [calls]
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readdirSync, readlinkSync, realpathSync, existsSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [studio, bare, dist, launchesArg, callsArg] = process.argv.slice(2);
const launches = Number(launchesArg ?? 10);
const calls = Number(callsArg ?? 10000);
const sandbox = mkdtempSync(join(tmpdir(), "tolvane-shell-bench-"));
const children = [];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const now = () => performance.timeOrigin + performance.now();

const programs = [
  { name: "tolvane-studio", binary: realpathSync(studio), args: ["--automation"], call: "studio" },
  { name: "bare webview", binary: realpathSync(bare), args: [realpathSync(dist), "--automation"], call: "bare" },
];

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on("error", reject);
  });
}

async function until(what, probe, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch {}
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(20);
  }
}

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

function start(command, args, env, extraStdio = []) {
  const child = spawn(command, args, { env, stdio: ["ignore", "pipe", "pipe", ...extraStdio] });
  let output = "";
  child.stdout?.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  child.output = () => output;
  children.push(child);
  return child;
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
  for (const folder of ["run", "home", "data"]) mkdirSync(join(sandbox, folder), { mode: 0o700 });
  const env = {
    ...process.env,
    HOME: join(sandbox, "home"),
    XDG_RUNTIME_DIR: join(sandbox, "run"),
    XDG_DATA_HOME: join(sandbox, "home", ".local", "share"),
    XDG_CONFIG_HOME: join(sandbox, "home", ".config"),
    XDG_CACHE_HOME: join(sandbox, "home", ".cache"),
    TOLVANE_DATA_DIR: join(sandbox, "data"),
    NO_COLOR: "1",
  };

  // Xvfb picks a free display itself and reports its number on descriptor 3.
  const xvfb = start("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], env, ["pipe"]);
  const display = await new Promise((resolve, reject) => {
    let text = "";
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.trim());
    });
    xvfb.on("exit", () => reject(new Error("Xvfb did not start: " + xvfb.output())));
  });
  env.DISPLAY = `:${display}`;

  const port = await freePort();
  start("WebKitWebDriver", [`--port=${port}`], env);
  const base = `http://127.0.0.1:${port}`;
  async function call(method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(answer.value)}`);
    return answer.value;
  }
  await until("the driver", () => call("GET", "/status").then(() => true));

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
    await until(`${program.name} to end`, () => pids.every((pid) => !existsSync(`/proc/${pid}`)));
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

const watchdog = setTimeout(() => {
  console.error("benchmark run took too long");
  process.exit(1);
}, 900000);

main()
  .then(() => clearTimeout(watchdog))
  .catch((error) => {
    clearTimeout(watchdog);
    console.error(error);
    for (const child of children) console.error("--- output of", child.spawnargs[0], "\n" + child.output());
    process.exitCode = 1;
  })
  .finally(async () => {
    for (const child of children) if (child.exitCode === null) child.kill();
    await sleep(300);
    rmSync(sandbox, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  });
