// The dashboard's projects: newest change first, and each project's type, read once per
// page life so that coming back to the dashboard asks for none of them again.
import { getProjectSettings, listProjects } from "../../bindings/commands";
import type { Project } from "../../bindings/types";
import { causeOf, type Failure } from "../../ipc/command_failure";
import { SnapshotStore } from "../../ipc/snapshot_store";
import { failureSentence } from "../shell/error_sentences";

/** Newest change first; the RFC 3339 texts compare as text. */
export function sortProjects(projects: readonly Project[]): Project[] {
  return [...projects].sort((a, b) => (a.updated_at < b.updated_at ? 1 : a.updated_at > b.updated_at ? -1 : 0));
}

/**
 * Project id → its type (null when its settings name none); unknown ids are absent. Its
 * snapshot is a version, raised each time more types are known.
 */
export class ProjectTypes extends SnapshotStore<number> {
  readonly #types = new Map<string, string | null>();

  constructor() {
    super("ProjectTypes", () => 0);
  }

  get(id: string): string | null | undefined {
    return this.#types.get(id);
  }

  /** Reads the settings of every project whose type is not known yet, all at once. */
  async fill(projects: readonly Project[]): Promise<void> {
    const unknown = projects.filter((project) => !this.#types.has(project.id));
    if (unknown.length === 0) return;
    const answers = await Promise.all(
      unknown.map((project) => getProjectSettings(project.id).catch(() => ({ status: "error" as const }))),
    );
    answers.forEach((answer, index) => {
      const project = unknown[index];
      if (project !== undefined && answer.status === "ok") this.#types.set(project.id, answer.data?.project_type ?? null);
    });
    this.publish(this.state + 1);
  }

  getVersion = (): number => this.getSnapshot();
}

export const projectTypes = new ProjectTypes();

/** The data folder the projects live in cannot be used: the sentence that says where it is and why. */
export interface UnusableDataFolder {
  unusable: string;
}

/**
 * The sorted list; what to say when the data folder cannot be used, since no project can be
 * listed or made until it is mended; or null when the list could not be read otherwise (each
 * failure logged; the caller keeps what it shows).
 */
export async function loadProjects(): Promise<Project[] | UnusableDataFolder | null> {
  const answer = await listProjects().catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
  if (answer.status === "error") {
    console.error("Failed to load projects:", answer.error);
    const failed: Failure = answer;
    return causeOf(failed.record) === "data_folder_unusable" ? { unusable: failureSentence(failed) } : null;
  }
  return sortProjects(answer.data);
}

export function projectCountLabel(count: number): string {
  return `${count} ${count === 1 ? "project" : "projects"}`;
}

/** Greeting by the hour of the day. */
export function greeting(now: Date): string {
  const hour = now.getHours();
  if (hour < 12) return "Good morning";
  if (hour < 18) return "Good afternoon";
  return "Good evening";
}

/** The name up to its first space, or "there". */
export function firstName(name: string | null | undefined): string {
  const first = (name ?? "").trim().split(" ")[0] ?? "";
  return first === "" ? "there" : first;
}

export type TypeTone = "screenplay" | "novel" | "audiobook" | "essay" | "research" | "other";

export function typeTone(type: string | null | undefined): TypeTone {
  switch (type) {
    case "screenplay":
    case "novel":
    case "audiobook":
    case "essay":
    case "research":
      return type;
    default:
      return "other";
  }
}
