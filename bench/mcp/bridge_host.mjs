// The windowless bridge host on a data folder, and the ComfyUI stand-in it may
// render on: each a program that tells where it serves on its first line and
// ends when its standard input closes. Each start gives that place once it
// serves, the program's stop and, for the host, its process id.
import { spawn } from 'node:child_process';
import path from 'node:path';

function startProgram(program, args, placeOf) {
  const child = spawn(program, args, { stdio: ['pipe', 'pipe', 'ignore'] });
  const place = new Promise((resolve, reject) => {
    let text = '';
    // Every later line (the host's change notifications) is read and dropped.
    child.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(placeOf(text.split('\n')[0].trim()));
    });
    child.on('exit', (code) => reject(new Error(`${path.basename(program)} ended (${code})`)));
  });
  const stop = () => new Promise((resolve) => {
    child.on('exit', resolve);
    child.stdin.end();
  });
  return { place, stop, pid: child.pid };
}

// Renders on its cloud stand-in, or on the ComfyUI at `comfyAddress` when given.
export function startHost(hostProgram, folder, comfyAddress) {
  const images = comfyAddress === undefined ? ['--cloud-images'] : ['--comfyui', comfyAddress];
  const { place, stop, pid } = startProgram(hostProgram, ['--data-dir', folder, ...images], (line) => line);
  return { socketPath: place, stop, pid };
}

// The stand-in beside the host's program, every sampler step taking `stepMs`;
// its place is the address the settings take.
export function startComfyStandin(hostProgram, stepMs) {
  const program = path.join(path.dirname(hostProgram), 'tolvane-comfyui-standin');
  const { place, stop } = startProgram(program, ['--port', '0', '--step-ms', String(stepMs)],
    (line) => `http://${line.replace(/^listening on /, '')}`);
  return { address: place, stop };
}
