// The templates a new project can start from, and the folders and files each creates.
export interface ProjectTemplate {
  id: string;
  name: string;
  description: string;
}

export const TEMPLATES: readonly ProjectTemplate[] = [
  { id: "novel", name: "Novel/Story", description: "Long-form fiction with chapters and character development" },
  { id: "screenplay", name: "Screenplay", description: "Scripts for film or TV with acts and scenes" },
  { id: "research", name: "Research/Documentation", description: "Research notes, documentation, and knowledge base" },
  { id: "selfcare", name: "Self-Care", description: "Meditation, gratitude, goals, and habit tracking" },
  { id: "blank", name: "Blank Project", description: "Start from scratch with no predefined structure" },
];

export const BLANK_TEMPLATE = "blank";

/** A folder holds children; a name with an extension is a file. */
export interface StarterNode {
  name: string;
  children?: StarterNode[];
}

const folder = (name: string, ...files: string[]): StarterNode => ({ name, children: files.map((file) => ({ name: file })) });

export const STARTER_STRUCTURES: Readonly<Record<string, readonly StarterNode[]>> = {
  blank: [],
  novel: [
    folder("Characters", "Characters.md"),
    folder("World", "World.md"),
    folder("Chapters", "Chapter 1.md"),
    folder("Research", "Research.md"),
    { name: "Outline.md" },
  ],
  screenplay: [
    folder("Act 1", "Scene 1.fountain"),
    folder("Act 2", "Act 2.fountain"),
    folder("Act 3", "Act 3.fountain"),
    folder("Characters", "Characters.md"),
    { name: "Treatment.md" },
  ],
  research: [
    folder("Notes", "Notes.md"),
    folder("References", "References.md"),
    folder("Data", "Data.md"),
    folder("Analysis", "Analysis.md"),
    { name: "Overview.md" },
  ],
  selfcare: [
    folder("Meditation", "Meditation.md"),
    folder("Gratitude", "Gratitude.md"),
    folder("Goals", "Goals.md"),
    folder("Habits", "Habits.md"),
    { name: "Journal.md" },
  ],
};

export function templateById(id: string): ProjectTemplate | undefined {
  return TEMPLATES.find((template) => template.id === id);
}

/** The structure a template shows in the preview; an unknown one shows the novel's. */
export function previewStructure(templateId: string): readonly StarterNode[] {
  return STARTER_STRUCTURES[templateId] ?? STARTER_STRUCTURES.novel ?? [];
}

export interface NodeStep {
  parentPath: string | null;
  name: string;
  nodeType: "folder" | "file";
}

/** The creation calls of a template, depth first in the listed order. */
export function creationSteps(templateId: string): NodeStep[] {
  const steps: NodeStep[] = [];
  const walk = (nodes: readonly StarterNode[], parentPath: string | null) => {
    for (const node of nodes) {
      const isFolder = node.children !== undefined;
      steps.push({ parentPath, name: node.name, nodeType: isFolder ? "folder" : "file" });
      if (isFolder) walk(node.children ?? [], parentPath === null ? node.name : `${parentPath}/${node.name}`);
    }
  };
  walk(STARTER_STRUCTURES[templateId] ?? [], null);
  return steps;
}
