// The folders and files a template starts a project with, as an indented list.
import type { StarterNode } from "./project_templates";
import { WizardIcon } from "./wizard_icons";

export function StructurePreview({ nodes, depth = 0 }: { nodes: readonly StarterNode[]; depth?: number }) {
  return (
    <>
      {nodes.map((node) => (
        <div key={node.name}>
          <div className="wizard-preview__row" style={{ paddingLeft: depth * 20 }}>
            <WizardIcon name={node.children !== undefined ? "folder" : "file"} size={16} />
            {node.name}
          </div>
          {node.children !== undefined && <StructurePreview nodes={node.children} depth={depth + 1} />}
        </div>
      ))}
    </>
  );
}
