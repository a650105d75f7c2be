// Lets a bench that runs under tsx import a file as text with "?raw", as the bundler does for the
// web application (its catalogues are imported so).
import { register } from "node:module";

register(
  "data:text/javascript," +
    encodeURIComponent(`
      import { readFile } from "node:fs/promises";
      export async function load(url, context, nextLoad) {
        if (!url.startsWith("file:") || !url.endsWith("?raw")) return nextLoad(url, context);
        const text = await readFile(new URL(url.slice(0, -4)), "utf8");
        return { format: "module", source: "export default " + JSON.stringify(text) + ";", shortCircuit: true };
      }
    `),
  import.meta.url,
);
