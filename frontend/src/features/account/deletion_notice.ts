// The first sentence of the pending-deletion dialog.

/** Names the deletion date in the given format when the stored text is a date. */
export function deletionNotice(pendingDeletion: string | null, formatDate: (date: Date) => string): string {
  const date = pendingDeletion === null ? null : new Date(pendingDeletion);
  const when = date === null || Number.isNaN(date.getTime()) ? "" : ` on ${formatDate(date)}`;
  return `Your account is scheduled for permanent deletion${when}.`;
}
