// The prompt kit's forms are the same for the whole page: one request serves every form
// that asks while it runs; a failure leaves the forms on their loading line and the
// next form to ask tries again.
import { promptkitFormSpec } from "../../../bindings/commands";
import type { FormSection } from "../../../bindings/types";

export class FormSpecCache {
  readonly #fetch: () => Promise<FormSection[]>;
  #sections: readonly FormSection[] | null = null;
  #running: Promise<readonly FormSection[]> | null = null;

  constructor(fetch: () => Promise<FormSection[]> = promptkitFormSpec) {
    this.#fetch = fetch;
  }

  get(): Promise<readonly FormSection[]> {
    if (this.#sections !== null) return Promise.resolve(this.#sections);
    this.#running ??= this.#fetch().then(
      (sections) => {
        this.#sections = sections;
        this.#running = null;
        return sections;
      },
      (error: unknown) => {
        console.error("[FormSpecCache] promptkit_form_spec failed:", error);
        this.#running = null;
        return [];
      },
    );
    return this.#running;
  }
}

export const formSpecCache = new FormSpecCache();

export function sectionById(sections: readonly FormSection[], id: string): FormSection | null {
  return sections.find((section) => section.id === id) ?? null;
}
