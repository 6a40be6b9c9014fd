// The description templates of characters, locations and items: sections of chips,
// colour swatches and free fields, the archetypes that fill a form in one click, and
// the words appended to every prompt of the kind.
export type TemplateKind = "character" | "location" | "item";

export interface ChipOption {
  label: string;
  /** What the option adds to an untemplated section; the label unless given. */
  prompt: string;
}

export interface Swatch {
  value: string;
  label: string;
  hex: string;
}

export type TemplateField =
  | { type: "chip"; key: string; label: string; required: false; options: ChipOption[] }
  | { type: "swatch"; key: string; label: string; required: false; swatches: Swatch[] }
  | { type: "freeform"; key: string; label: string; required: false; placeholder: string; multiline: boolean; rows?: number };

export interface TemplateSection {
  key: string;
  label: string;
  /** Field keys between "${" and "}" stand for the fields' values. */
  template?: string;
  fields: TemplateField[];
}

export interface Archetype {
  key: string;
  label: string;
  defaults: Record<string, string>;
}

export interface AssetTemplate {
  schema: TemplateSection[];
  archetypes: Archetype[];
  boilerplate: string;
  additionalDetailsPlaceholder: string;
  defaultTemplateEnabled: boolean;
}

function chip(key: string, label: string, options: Array<string | [string, string]>): TemplateField {
  return { type: "chip", key, label, required: false, options: options.map((option) => (typeof option === "string" ? { label: option, prompt: option } : { label: option[0], prompt: option[1] })) };
}

function swatch(key: string, label: string, swatches: Array<[string, string]>): TemplateField {
  return { type: "swatch", key, label, required: false, swatches: swatches.map(([value, hex]) => ({ value, label: value, hex })) };
}

function freeform(key: string, label: string, placeholder: string, multiline: boolean, rows?: number): TemplateField {
  return { type: "freeform", key, label, required: false, placeholder, multiline, ...(rows === undefined ? {} : { rows }) };
}

/** Defaults from values in the order of `keys`. */
function archetype(key: string, label: string, keys: readonly string[], values: readonly string[], extra: Record<string, string> = {}): Archetype {
  return { key, label, defaults: { ...Object.fromEntries(keys.map((field, i) => [field, values[i] ?? ""])), ...extra } };
}

/** The archetypes of a kind whose chip values come first, as one comma list, and its two free fields last. */
function chipsThenFree(keys: readonly string[]): (key: string, label: string, chips: string, firstFree: string, secondFree: string) => Archetype {
  return (key, label, chips, firstFree, secondFree) => archetype(key, label, keys, [...chips.split(", "), firstFree, secondFree]);
}

const CHARACTER_KEYS = ["sex", "age", "build", "height", "skin", "eyes", "hair_color", "hair_length", "hair_texture", "setting", "expression"] as const;

function character(key: string, label: string, values: string, free: Record<string, string>): Archetype {
  return archetype(key, label, CHARACTER_KEYS, values.split(", "), { framing: "full body", ...free });
}

const CHARACTER: AssetTemplate = {
  boilerplate: "neutral standing pose, even lighting, character reference sheet",
  additionalDetailsPlaceholder: "e.g. weathered hands from years of travel",
  defaultTemplateEnabled: true,
  schema: [
    {
      key: "identity",
      label: "Identity",
      template: "${sex} ${age}, ${build}, ${height}",
      fields: [
        chip("sex", "Sex", ["female", "male", "androgynous", "non-binary"]),
        chip("age", "Age", [
          ["child", "young child, around 8 to 12 years old"],
          ["teen", "teenager, mid teens"],
          ["young adult", "young adult in their early twenties"],
          ["adult", "adult around thirty, no visible age lines"],
          ["middle-aged", "middle-aged, around forty-five, faint lines around the eyes"],
          ["elder", "elderly, weathered features, deeply lined face"],
        ]),
        chip("build", "Build", [
          ["slim", "slim build, slender frame"],
          ["athletic", "athletic build, toned and proportioned"],
          ["muscular", "muscular build, broad shoulders, defined arms"],
          ["heavy", "heavyset build, broad and solid"],
          ["wiry", "wiry build, lean and sinewy"],
        ]),
        chip("height", "Height", ["short", "average", "tall", "towering"]),
      ],
    },
    {
      key: "face",
      label: "Face",
      template: "${skin} skin, ${eyes} eyes, ${distinguishing_features}",
      fields: [
        swatch("skin", "Skin", [
          ["pale", "#f5e0d0"],
          ["fair", "#e6c8a8"],
          ["olive", "#c8a878"],
          ["tan", "#a07848"],
          ["brown", "#7a5430"],
          ["deep brown", "#5a3820"],
          ["dark", "#3a2412"],
          ["freckled", "#d8b088"],
        ]),
        swatch("eyes", "Eyes", [
          ["blue", "#5b8cc6"],
          ["green", "#6a8e54"],
          ["hazel", "#9a7a44"],
          ["brown", "#6e4824"],
          ["dark brown", "#3e2410"],
          ["gray", "#7a7e80"],
          ["amber", "#c08840"],
          ["violet", "#7a4a8e"],
        ]),
        freeform("distinguishing_features", "Distinguishing features", "e.g. crescent scar across left cheek", true, 3),
      ],
    },
    {
      key: "hair",
      label: "Hair",
      template: "${hair_color} ${hair_length} ${hair_texture} hair",
      fields: [
        swatch("hair_color", "Hair color", [
          ["black", "#1c1c1c"],
          ["dark brown", "#3a2410"],
          ["brown", "#6e4824"],
          ["auburn", "#9a4424"],
          ["blonde", "#dcc080"],
          ["white", "#ececec"],
          ["gray", "#9a9a9a"],
          ["red", "#b8403a"],
          ["silver", "#c8c8d0"],
        ]),
        chip("hair_length", "Hair length", [
          "bald",
          ["buzzed", "buzzed cut, very short cropped hair"],
          "short",
          ["medium", "medium-length hair, around shoulder length"],
          ["long", "long hair past the shoulders"],
          ["very long", "very long hair past the waist"],
        ]),
        chip("hair_texture", "Hair texture", ["straight", "wavy", "curly", ["coiled", "tightly coiled natural hair"], ["braided", "hair worn in braids"]]),
      ],
    },
    {
      key: "attire",
      label: "Attire",
      template: "${setting} attire, ${primary_garment}, ${accessories}",
      fields: [
        chip("setting", "Setting", [
          ["medieval", "medieval-era attire, rough woven fabrics and worn leather"],
          ["renaissance", "renaissance-era attire, embroidered fabrics and structured silhouettes"],
          ["victorian", "victorian-era attire, layered fabrics with formal tailoring"],
          ["modern", "modern contemporary clothing"],
          ["cyberpunk", "cyberpunk attire, technical fabrics with neon accents"],
          ["fantasy", "high fantasy attire with ornate detailing"],
          ["post-apocalyptic", "post-apocalyptic attire, scavenged and patched together"],
        ]),
        freeform("primary_garment", "Primary garment", "e.g. leather jerkin over chainmail with dark green cloak", true, 3),
        freeform("accessories", "Accessories", "e.g. iron pendant, longsword on belt", true, 3),
      ],
    },
    {
      key: "demeanor",
      label: "Demeanor",
      fields: [
        chip("expression", "Expression", [
          ["neutral", "neutral expression, relaxed face"],
          ["serene", "serene expression, calm and untroubled"],
          ["stern", "stern expression, set jaw, hard gaze"],
          ["amused", "amused expression, faint smile, glint in the eye"],
          ["weary", "weary expression, tired eyes, slight slouch"],
          ["determined", "determined expression, set jaw, focused gaze"],
          ["suspicious", "suspicious expression, narrowed eyes, slight frown"],
        ]),
      ],
    },
    {
      key: "framing",
      label: "Framing",
      fields: [
        chip("framing", "Camera angle", [
          ["close-up", "extreme close-up of face, soft background blur, intimate framing"],
          ["head and shoulders", "portrait framing, head and shoulders only"],
          ["medium shot", "medium shot, subject from waist up"],
          ["full body", "full body shown from head to toe"],
          ["wide shot", "wide shot, subject small in frame with environmental context"],
        ]),
      ],
    },
  ],
  archetypes: [
    character("young_hero", "Young Hero", "female, young adult, athletic, average, fair, blue, blonde, medium, wavy, fantasy, determined", { primary_garment: "simple traveler's tunic with leather vest", accessories: "leather satchel" }),
    character("veteran_warrior", "Veteran Warrior", "male, middle-aged, muscular, tall, tan, brown, gray, short, straight, medieval, stern", {
      distinguishing_features: "old scar across the brow",
      primary_garment: "weathered chainmail and leather",
      accessories: "simple iron amulet",
    }),
    character("court_mage", "Court Mage", "androgynous, elder, slim, average, pale, violet, white, long, straight, fantasy, serene", { primary_garment: "embroidered robes of deep blue and silver", accessories: "carved staff, leather-bound tome" }),
    character("common_folk", "Common Folk", "male, adult, athletic, average, olive, hazel, brown, medium, wavy, medieval, neutral", { primary_garment: "simple linen shirt and woolen trousers", accessories: "rope belt, small leather pouch" }),
    character("antagonist", "Antagonist", "male, adult, wiry, tall, pale, dark brown, black, short, straight, medieval, suspicious", {
      distinguishing_features: "thin scar at the corner of the mouth",
      primary_garment: "dark fitted leather with silver clasps",
      accessories: "curved dagger, signet ring",
    }),
    character("mentor", "Mentor", "female, elder, wiry, average, fair, gray, white, long, straight, medieval, weary", { primary_garment: "plain wool robes with leather belt", accessories: "walking stick, weathered satchel" }),
    character("rogue", "Rogue", "female, young adult, wiry, average, olive, green, brown, short, wavy, medieval, amused", { primary_garment: "dark fitted leather with hooded cloak", accessories: "twin daggers, lockpicks at the belt" }),
    character("noble", "Noble", "male, adult, athletic, average, fair, blue, auburn, medium, wavy, renaissance, neutral", { primary_garment: "richly embroidered doublet over fine linen shirt", accessories: "" }),
  ],
};

const LOCATION_KEYS = ["setting", "era", "time_of_day", "weather", "mood", "notable_features", "sensory_details"] as const;

const location = chipsThenFree(LOCATION_KEYS);

const LOCATION: AssetTemplate = {
  boilerplate: "wide-angle framing, eye-level POV, establishing shot, even lighting, no human subjects in frame",
  additionalDetailsPlaceholder: "e.g. warm candlelight, lived-in",
  defaultTemplateEnabled: true,
  schema: [
    {
      key: "place",
      label: "Place",
      fields: [
        chip("setting", "Setting", ["tavern", "cathedral", "forest", "village", "castle", "cave", "city street", "wilderness", "shoreline", "dungeon"]),
        chip("era", "Era", ["medieval", "renaissance", "victorian", "modern", "cyberpunk", "post-apocalyptic"]),
      ],
    },
    {
      key: "time_and_weather",
      label: "Time & weather",
      fields: [
        chip("time_of_day", "Time of day", ["dawn", "morning", "midday", "afternoon", "dusk", "night", "deep night"]),
        chip("weather", "Weather", ["clear", "overcast", "fog", "drizzle", "rain", "storm", "snow"]),
      ],
    },
    { key: "atmosphere", label: "Atmosphere", fields: [chip("mood", "Mood", ["bustling", "quiet", "abandoned", "sacred", "ominous", "cozy", "sterile", "festive"])] },
    {
      key: "details",
      label: "Notable features",
      fields: [
        freeform("notable_features", "Notable features", "e.g. long oak table, hearth, stained glass window", true),
        freeform("sensory_details", "Sensory details", "e.g. smell of woodsmoke, distant chanting", false),
      ],
    },
  ],
  archetypes: [
    location("tavern_interior", "Tavern Interior", "tavern, medieval, dusk, overcast, cozy", "heavy oak beams, long communal table, hearth with crackling fire", "smell of woodsmoke and ale lingering in the rafters"),
    location("throne_room", "Throne Room", "castle, medieval, midday, clear, sacred", "polished marble floor, banners hung from high stone walls, vaulted ceiling", "distant echo of footfalls, faint scent of incense"),
    // "fantasy" is no era chip; the archetype keeps it and the prompt uses it as written.
    location("forest_clearing", "Forest Clearing", "forest, fantasy, morning, fog, quiet", "moss-covered stones in a rough circle, ancient oaks ringing the edge", "damp earth, birdsong muted by mist"),
    location("castle_courtyard", "Castle Courtyard", "castle, medieval, afternoon, clear, bustling", "cobblestone yard, training dummies along one wall, well at center", "ring of steel from sparring, shouts of guardsmen"),
    location("mountain_pass", "Mountain Pass", "wilderness, medieval, midday, snow, ominous", "narrow stone path between sheer cliffs, snow-dusted pines", "wind whistling through the gap, faint smell of cold pine"),
    location("sea_cliff", "Sea Cliff", "shoreline, medieval, dawn, clear, quiet", "weathered cliff edge, ancient watchtower in the distance, gulls overhead", "salt spray, distant crash of waves below"),
    location("catacombs", "Catacombs", "dungeon, medieval, deep night, clear, ominous", "stone arches lined with carved alcoves, scattered bones, guttering torches", "dust motes hanging in the torchlight, faint scent of decay"),
    location("bustling_market", "Bustling Market", "city street, medieval, midday, clear, bustling", "rows of canvas-roofed stalls, hanging fabrics, fruit displays, hand-painted signs", "smell of spices and roasted meat, indistinct chatter"),
  ],
};

const ITEM_KEYS = ["form", "era", "material", "condition", "distinctive_features", "provenance"] as const;

const item = chipsThenFree(ITEM_KEYS);

const ITEM: AssetTemplate = {
  boilerplate: "centered subject, neutral background, even lighting, product-shot framing, full object visible",
  additionalDetailsPlaceholder: "e.g. minor wear, looks well-loved",
  defaultTemplateEnabled: true,
  schema: [
    {
      key: "form",
      label: "Form",
      fields: [
        chip("form", "Form", ["sword", "dagger", "staff", "book", "amulet", "ring", "potion", "scroll", "shield", "armor", "lockbox", "key"]),
        chip("era", "Era", ["medieval", "renaissance", "victorian", "modern", "cyberpunk", "fantasy"]),
      ],
    },
    { key: "material", label: "Material", fields: [chip("material", "Material", ["steel", "iron", "bronze", "silver", "gold", "wood", "leather", "cloth", "stone", "bone", "crystal", "glass"])] },
    { key: "condition", label: "Condition", fields: [chip("condition", "Condition", ["pristine", "well-maintained", "weathered", "damaged", "ruined", "ancient"])] },
    {
      key: "details",
      label: "Distinctive features",
      fields: [
        freeform("distinctive_features", "Distinctive features", "e.g. engraved with runes, blue gemstone in pommel", true),
        freeform("provenance", "Provenance", "e.g. heirloom passed through generations", false),
      ],
    },
  ],
  archetypes: [
    item("ornate_longsword", "Ornate Longsword", "sword, medieval, steel, well-maintained", "silver crossguard with engraved runes, blue gemstone in pommel, dark leather grip", "heirloom passed through generations"),
    item("bound_tome", "Bound Tome", "book, medieval, leather, weathered", "bronze clasps, thick vellum pages, embossed sigil on the cover", "salvaged from a forgotten archive"),
    item("healing_potion", "Healing Potion", "potion, fantasy, glass, pristine", "ruby-red liquid in a faceted vial, cork sealed with red wax", "brewed by a traveling alchemist"),
    item("iron_key", "Iron Key", "key, medieval, iron, weathered", "long shaft with three teeth, ornate bow shaped like a crow", "found in the lining of an old coat"),
    item("gilded_crown", "Gilded Crown", "amulet, medieval, gold, pristine", "circlet of woven gold leaves set with small emeralds", "crafted for a coronation centuries past"),
    item("travelers_pack", "Travel-worn Pack", "armor, medieval, leather, weathered", "buckled flap, multiple side pockets, frayed shoulder straps", "carried on the road for many seasons"),
    item("crystal_amulet", "Crystal Amulet", "amulet, fantasy, crystal, pristine", "faceted blue crystal in a silver cage on a thin chain", "gifted by an ally long lost"),
    item("engraved_locket", "Engraved Locket", "amulet, victorian, silver, well-maintained", "oval silver locket with floral engraving, fine chain", "kept close as a remembrance"),
  ],
};

const TEMPLATES: Record<TemplateKind, AssetTemplate> = { character: CHARACTER, location: LOCATION, item: ITEM };

/** The template of a character, location or item; other kinds have none. */
export function templateFor(kind: string): AssetTemplate | null {
  return kind === "character" || kind === "location" || kind === "item" ? TEMPLATES[kind] : null;
}
