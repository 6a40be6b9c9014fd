// One form of the prompt kit, or null while the declarations are not (yet) there.
import { useEffect, useState } from "react";
import type { FormSection } from "../../../bindings/types";
import { formSpecCache, sectionById } from "./form_spec_cache";

export function useFormSection(id: string): FormSection | null {
  const [section, setSection] = useState<FormSection | null>(null);
  useEffect(() => {
    let live = true;
    void formSpecCache.get().then((sections) => {
      if (live) setSection(sectionById(sections, id));
    });
    return () => {
      live = false;
    };
  }, [id]);
  return section;
}
