// Line icons drawn inline, so the dialog looks the same whatever fonts the machine has.
const PATHS: Record<string, string> = {
  novel: "M4 5.5C6.5 4 9.5 4 12 5.5v14c-2.5-1.5-5.5-1.5-8 0zM12 5.5c2.5-1.5 5.5-1.5 8 0v14c-2.5-1.5-5.5-1.5-8 0z",
  screenplay: "M4 9h16v10H4zM4 9l2.5-4h3L7 9M11 9l2.5-4h3L14 9",
  research: "M10 4v5l-5 9.5A1 1 0 0 0 6 20h12a1 1 0 0 0 .9-1.5L14 9V4M9 4h6M7.5 15h9",
  selfcare: "M5 19c0-8 5-13 14-14-1 9-6 14-14 14zM5 19l7-7",
  blank: "M12 3v4M12 17v4M3 12h4M17 12h4M6.5 6.5l2 2M15.5 15.5l2 2M6.5 17.5l2-2M15.5 8.5l2-2",
  folder: "M3 6.5A1.5 1.5 0 0 1 4.5 5H9l2 2h8.5A1.5 1.5 0 0 1 21 8.5v9a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 17.5z",
  file: "M6 3h8l4 4v14H6zM14 3v4h4",
};

export function WizardIcon({ name, size = 24 }: { name: string; size?: number }) {
  return (
    <svg className="wizard-icon" width={size} height={size} viewBox="0 0 24 24" aria-hidden="true">
      <path d={PATHS[name] ?? PATHS.file} fill="none" stroke="currentColor" strokeWidth={1.6} strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}
