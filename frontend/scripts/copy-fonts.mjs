// Copies the font files that the theme's style sheets name from the pinned font
// packages into src/assets/fonts, so the build ships them as files of the origin.
// The style sheets are the one list: every url() under ../assets/fonts/ must be
// found in one of the packages, or the build stops.
import { copyFileSync, existsSync, mkdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const sheets = ["src/theme/fonts.css", "src/theme/courier_prime.css"];
const packages = [
  "@fontsource-variable/inter",
  "@fontsource-variable/newsreader",
  "@fontsource-variable/jetbrains-mono",
  "@fontsource/courier-prime",
];
const target = join(root, "src/assets/fonts");
mkdirSync(target, { recursive: true });

const names = new Set();
for (const sheet of sheets) {
  const text = readFileSync(join(root, sheet), "utf8");
  for (const match of text.matchAll(/url\("\.\.\/assets\/fonts\/([^"]+)"\)/g)) names.add(match[1]);
}

for (const name of names) {
  const source = packages
    .map((pkg) => join(root, "node_modules", pkg, "files", name))
    .find((path) => existsSync(path));
  if (source === undefined) {
    console.error(`copy-fonts: no font package has ${name}`);
    process.exit(1);
  }
  copyFileSync(source, join(target, name));
}
for (const pkg of packages) {
  copyFileSync(join(root, "node_modules", pkg, "LICENSE"), join(target, `LICENSE-${pkg.split("/")[1]}`));
}
