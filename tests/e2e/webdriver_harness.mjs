// What the end-to-end tests and the shell benchmark share: an isolated set of
// home, runtime and data folders, child processes whose output is kept for
// failure reports, a virtual display, and a WebKitWebDriver spoken to over
// plain HTTP. Only Node's built-in modules.
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, readlinkSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on("error", reject);
  });
}

// Whether process `pid` holds the socket listening on loopback `port`.
function listensOn(pid, port) {
  const local = `0100007F:${port.toString(16).toUpperCase().padStart(4, "0")}`;
  const inodes = readFileSync("/proc/net/tcp", "utf8")
    .split("\n")
    .map((line) => line.trim().split(/\s+/))
    .filter((fields) => fields[1] === local && fields[3] === "0A")
    .map((fields) => `socket:[${fields[9]}]`);
  if (inodes.length === 0) return false;
  return readdirSync(`/proc/${pid}/fd`).some((fd) => {
    try {
      return inodes.includes(readlinkSync(`/proc/${pid}/fd/${fd}`));
    } catch {
      return false;
    }
  });
}

// Polls `probe` until it yields a truthy value; a probe that throws counts as not yet.
export async function until(what, probe, { timeoutMs = 30000, pollMs = 100 } = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch {}
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(pollMs);
  }
}

export class Harness {
  constructor(prefix) {
    this.sandbox = mkdtempSync(join(tmpdir(), prefix));
    this.children = [];
    for (const folder of ["run", "home", "data"]) mkdirSync(join(this.sandbox, folder), { mode: 0o700 });
    this.env = {
      ...process.env,
      HOME: join(this.sandbox, "home"),
      XDG_RUNTIME_DIR: join(this.sandbox, "run"),
      XDG_DATA_HOME: join(this.sandbox, "home", ".local", "share"),
      XDG_CONFIG_HOME: join(this.sandbox, "home", ".config"),
      XDG_CACHE_HOME: join(this.sandbox, "home", ".cache"),
      TOLVANE_DATA_DIR: join(this.sandbox, "data"),
      NO_COLOR: "1",
      // Settings that dialogs remember stay in the run, not in the user's database.
      GSETTINGS_BACKEND: "memory",
    };
  }

  // Starts a program whose standard output and error are kept for the report.
  start(command, args, extraStdio = [], { stdin = "ignore" } = {}) {
    const child = spawn(command, args, { env: this.env, stdio: [stdin, "pipe", "pipe", ...extraStdio] });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    child.output = () => output;
    this.children.push(child);
    return child;
  }

  // Xvfb picks a free display itself and reports its number on descriptor 3. It keeps its
  // state when its last client leaves: a server that resets then refuses a client that
  // connects during the reset, as the application started again in one journey does.
  async startDisplay() {
    const xvfb = this.start("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"], ["pipe"]);
    const display = await new Promise((resolve, reject) => {
      let text = "";
      xvfb.stdio[3].on("data", (chunk) => {
        text += chunk;
        if (text.includes("\n")) resolve(text.trim());
      });
      xvfb.on("exit", () => reject(new Error("Xvfb did not start: " + xvfb.output())));
    });
    this.env.DISPLAY = `:${display}`;
    return xvfb;
  }

  // Starts WebKitWebDriver on a free loopback port; returns the process and
  // `call(method, path, body)`, which answers the reply's value or throws.
  // A port found free may be taken by another run's driver before this one binds it, and
  // that driver would then answer this run: the driver is used only once it listens itself.
  async startDriver() {
    let port = 0;
    let driver = null;
    for (let attempt = 0; driver === null; ++attempt) {
      port = await freePort();
      const started = this.start("WebKitWebDriver", [`--port=${port}`]);
      const listening = await until("the driver's port", () => started.exitCode !== null || listensOn(started.pid, port));
      if (listening === true && started.exitCode === null) driver = started;
      else if (attempt >= 4) throw new Error(`WebKitWebDriver did not start: ${started.output()}`);
    }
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
    return { driver, call };
  }

  // Runs `main` under a watchdog; on failure prints every child's output and
  // sets a failing exit code; always ends the children and removes the sandbox.
  run(main, { name, timeoutMs }) {
    const printChildren = () => {
      for (const child of this.children) console.error("--- output of", child.spawnargs[0], "\n" + child.output());
    };
    const watchdog = setTimeout(() => {
      console.error(`${name} took too long`);
      printChildren();
      // Nothing the run started may outlive it: a program left behind holds its display and ports.
      for (const child of this.children) if (child.exitCode === null) child.kill("SIGKILL");
      process.exit(1);
    }, timeoutMs);
    return main()
      .catch((error) => {
        console.error(error);
        printChildren();
        process.exitCode = 1;
      })
      .finally(async () => {
        clearTimeout(watchdog);
        for (const child of this.children) if (child.exitCode === null) child.kill();
        // The webview's helper processes may still be writing their caches for a moment.
        await sleep(300);
        try {
          rmSync(this.sandbox, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
        } catch (error) {
          console.error("could not remove", this.sandbox, error.message);
        }
      });
  }
}
