// Starts the bexio stand-in: npx tsx tests/stand-ins/bexio/main.ts [--port N]
// (without --port at the port of config/local.json's bexio_endpoint). Its token: FIXTURE_TOKEN.
import { readFileSync } from "node:fs";
import { BexioStandIn } from "./server.ts";

const config = JSON.parse(readFileSync(new URL("../../../config/local.json", import.meta.url), "utf8")) as Record<
  string,
  string
>;
const at = process.argv.indexOf("--port");
const port = at >= 0 ? Number(process.argv[at + 1]) : Number(new URL(config.bexio_endpoint).port);
const standIn = new BexioStandIn();
const bound = await standIn.listen(port);
console.log(`bexio stand-in listening on 127.0.0.1:${bound}`);
const stop = () => void standIn.close().then(() => process.exit(0));
process.on("SIGTERM", stop);
process.on("SIGINT", stop);
