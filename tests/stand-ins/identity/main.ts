// Starts the identity stand-in: npx tsx tests/stand-ins/identity/main.ts [--port N]
import { DEFAULT_PORT, IdentityStandIn } from "./server.ts";

export async function main(argv = process.argv.slice(2)): Promise<void> {
  const at = argv.indexOf("--port");
  const port = at >= 0 ? Number(argv[at + 1]) : Number(process.env.IDENTITY_PORT ?? DEFAULT_PORT);
  const standIn = new IdentityStandIn();
  const bound = await standIn.listen(port);
  console.log(`identity stand-in listening on 127.0.0.1:${bound}`);
  const stop = () => void standIn.close().then(() => process.exit(0));
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
}

await main();
