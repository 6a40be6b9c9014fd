// The assistant's writing styles: those a new project's wizard offers, and the one more the
// chat's picker adds.
export interface WritingStyle {
  id: string;
  name: string;
  description: string;
}

export const WRITING_STYLES: readonly WritingStyle[] = [
  { id: "creative", name: "Creative", description: "Imaginative and expressive writing" },
  { id: "formal", name: "Formal", description: "Professional and structured writing" },
  { id: "casual", name: "Casual", description: "Conversational and relaxed writing" },
  { id: "technical", name: "Technical", description: "Precise and detailed writing" },
];

/** The wizard's styles and the one the chat adds. */
export const ALL_WRITING_STYLES: readonly WritingStyle[] = [
  ...WRITING_STYLES,
  { id: "image-prompt", name: "Image prompt", description: "Turns your idea into a ready-to-use image-generation prompt" },
];
