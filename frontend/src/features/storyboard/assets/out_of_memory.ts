// A render that died for lack of memory gets its own card with advice, not just an error
// tile: the fix is on the user's machine, not in the prompt.
// The message's words decide, since the generation answer carries only the render's message;
// the ComfyUI client adds "(out of memory)" where the server's exception type names a memory
// error its message does not.
export function isOutOfMemory(message: string | null | undefined): boolean {
  return message !== null && message !== undefined && /out of memory|insufficient memory|\bRAM\b|cannot allocate/i.test(message);
}
