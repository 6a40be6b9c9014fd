// The windowless bridge host on a data folder, rendering on its cloud
// stand-in: its socket path once it listens, and its stop.
import { spawn } from 'node:child_process';

export function startHost(hostProgram, folder) {
  const host = spawn(hostProgram, ['--data-dir', folder, '--cloud-images'], { stdio: ['pipe', 'pipe', 'ignore'] });
  const socketPath = new Promise((resolve, reject) => {
    let text = '';
    // Every later line (a change notification) is read and dropped.
    host.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.split('\n')[0].trim());
    });
    host.on('exit', (code) => reject(new Error(`the bridge host ended (${code})`)));
  });
  const stop = () => new Promise((resolve) => {
    host.on('exit', resolve);
    host.stdin.end();
  });
  return { socketPath, stop };
}
