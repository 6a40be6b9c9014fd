// A stopwatch for tests that compare costs. Either clock alone overcounts when the machine
// runs other work beside the suite: the wall clock charges the pauses in which the process
// waits for a processor (and a long run is paused more often than a short one), and the
// process's processor time charges the garbage collector's threads running beside the
// code. Neither counts less than the code's own work, so the lesser of the two is the
// closer reading.
export function startStopwatch(): () => number {
  const wallStart = performance.now();
  const processorStart = processorMs();
  return () => Math.min(performance.now() - wallStart, processorMs() - processorStart);
}

// The suite runs in Node, whose types the page's compilation leaves out.
declare const process: { cpuUsage(): { user: number; system: number } };

function processorMs(): number {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
}
