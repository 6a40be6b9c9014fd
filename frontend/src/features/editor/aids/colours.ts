// The text and highlight colours offered by the formatting toolbar; an empty value
// removes the colour.
export interface Swatch {
  label: string;
  value: string;
}

export const TEXT_COLOURS: Swatch[] = [
  { label: "Default", value: "" },
  { label: "Gray", value: "#6b6560" },
  { label: "Brown", value: "#8b7355" },
  { label: "Red", value: "#b54848" },
  { label: "Green", value: "#5d8a5e" },
  { label: "Blue", value: "#4a7a9a" },
];

export const HIGHLIGHT_COLOURS: Swatch[] = [
  { label: "Yellow", value: "#fef3c7" },
  { label: "Green", value: "#d1fae5" },
  { label: "Blue", value: "#dbeafe" },
  { label: "Pink", value: "#fce7f3" },
  { label: "Purple", value: "#ede9fe" },
  { label: "None", value: "" },
];
