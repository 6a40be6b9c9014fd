// The icons a section can carry, in the picker's order; an unknown key draws as "shapes".
export interface SectionIcon {
  key: string;
  label: string;
  glyph: string;
}

export const SECTION_ICONS: readonly SectionIcon[] = [
  { key: "user", label: "Person", glyph: "👤" },
  { key: "users", label: "Group", glyph: "👥" },
  { key: "map-pin", label: "Location", glyph: "📍" },
  { key: "package", label: "Item", glyph: "📦" },
  { key: "shapes", label: "Generic", glyph: "◆" },
  { key: "car", label: "Vehicle", glyph: "🚗" },
  { key: "sword", label: "Weapon", glyph: "🗡" },
  { key: "shirt", label: "Wardrobe", glyph: "👕" },
  { key: "gem", label: "Treasure", glyph: "💎" },
  { key: "crown", label: "Royalty", glyph: "👑" },
  { key: "dog", label: "Animal", glyph: "🐕" },
  { key: "bird", label: "Bird", glyph: "🐦" },
  { key: "trees", label: "Nature", glyph: "🌲" },
  { key: "home", label: "Home", glyph: "🏠" },
  { key: "building", label: "Building", glyph: "🏢" },
  { key: "ship", label: "Ship", glyph: "🚢" },
  { key: "plane", label: "Aircraft", glyph: "✈" },
  { key: "wand", label: "Magic", glyph: "🪄" },
  { key: "book", label: "Lore", glyph: "📖" },
  { key: "music", label: "Music", glyph: "🎵" },
  { key: "palette", label: "Style", glyph: "🎨" },
  { key: "sparkles", label: "Effect", glyph: "✨" },
];

export const DEFAULT_SECTION_ICON = "shapes";

const SHAPES: SectionIcon = { key: DEFAULT_SECTION_ICON, label: "Generic", glyph: "◆" };

export function sectionIcon(key: string | null | undefined): SectionIcon {
  return SECTION_ICONS.find((icon) => icon.key === key) ?? SHAPES;
}
