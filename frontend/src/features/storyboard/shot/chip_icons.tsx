// The composer chips' line icons, drawn inline so the toolbar looks the same whatever fonts the machine has.
const PATHS = {
  character: "M12 12a4 4 0 1 0 0-8 4 4 0 0 0 0 8zM4 20c1.5-4 4.5-6 8-6s6.5 2 8 6",
  location: "M12 21s-6-5.5-6-11a6 6 0 0 1 12 0c0 5.5-6 11-6 11zM12 12.5a2.5 2.5 0 1 0 0-5 2.5 2.5 0 0 0 0 5z",
  item: "M4 8l8-4 8 4v8l-8 4-8-4zM4 8l8 4 8-4M12 12v8",
  image: "M4 5h16v14H4zM4 16l5-5 4 4 3-3 4 4M15.5 9.5h.01",
  framing: "M4 8V4h4M16 4h4v4M20 16v4h-4M8 20H4v-4",
  style: "M12 4a8 8 0 1 0 0 16c1 0 1.5-.8 1-1.7-.6-1 .1-2.3 1.3-2.3H17a3 3 0 0 0 3-3c0-5-3.6-9-8-9zM8 11h.01M11 8h.01M15 8.5h.01",
  notes: "M6 3h9l3 3v15H6zM9 10h6M9 14h6M9 18h3",
  output: "M4 7h10M18 7h2M4 17h2M10 17h10M14 5v4M6 15v4",
  remove: "M7 7l10 10M17 7L7 17",
  anchor: "M12 8a2 2 0 1 0 0-4 2 2 0 0 0 0 4zM12 8v13M6 14a6 6 0 0 0 12 0M9 11h6",
  back: "M15 5l-7 7 7 7",
  pencil: "M4 20l4-1 11-11-3-3L5 16zM14 6l3 3",
  film: "M4 5h16v14H4zM8 5v14M16 5v14M4 9h4M4 15h4M16 9h4M16 15h4",
} as const;

export type ChipIconName = keyof typeof PATHS;

export function ChipIcon({ name, size = 14, filled = false }: { name: ChipIconName; size?: number; filled?: boolean }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden="true">
      <path d={PATHS[name]} fill={filled ? "currentColor" : "none"} stroke="currentColor" strokeWidth={1.7} strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}
