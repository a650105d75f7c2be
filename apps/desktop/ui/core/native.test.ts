import { readFileSync } from "node:fs";
import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke, invokeWithBody, type NativeCommands } from "./native";

afterEach(() => vi.unstubAllGlobals());

describe("the native commands", () => {
  it("are the dispatcher's, no more and no fewer", () => {
    // The type refuses a missing or an unknown command, so the keys are the map's.
    const mapped: Record<keyof NativeCommands, true> = {
      api_url: true,
      api_token: true,
      logout: true,
      sign_in: true,
      sign_in_new_password: true,
      sign_in_mfa: true,
      forgot_password: true,
      reset_password: true,
      assistant_command: true,
      assistant_start: true,
      assistant_stop: true,
      assistant_reply: true,
      check_update: true,
      install_update: true,
      export_begin: true,
      export_reveal: true,
      bexio_connect: true,
      bexio_disconnect: true,
      bexio_get: true,
      bexio_download: true,
      save_file: true,
      export_write: true,
    };
    const dispatcher = readFileSync(new URL("../../native/app/dispatcher.cpp", import.meta.url), "utf8");
    const table = [...dispatcher.matchAll(/^\s*\{"(\w+)",/gm)].map(([, name]) => name);
    expect(table.sort()).toEqual(Object.keys(mapped).sort());
  });

  it("refuse a misspelt name or argument key when compiled", () => {
    // Never called: the typecheck fails when one of these lines compiles.
    const misspelt = () => {
      // @ts-expect-error a command the native side does not have
      void invoke("sign_inn", { email: "", password: "" });
      // @ts-expect-error an argument key the command does not read
      void invoke("sign_in", { email: "", pasword: "" });
      // @ts-expect-error a missing argument
      void invoke("bexio_get");
      // @ts-expect-error an argument for a command that takes none
      void invoke("logout", { reason: "" });
      // @ts-expect-error a command that takes raw bytes, invoked with arguments
      void invoke("save_file", { name: "" });
      // @ts-expect-error a header the command does not read
      void invokeWithBody("save_file", new Uint8Array(), { nmae: "" });
    };
    expect(misspelt).toBeTypeOf("function");
  });

  it("without arguments go with an empty argument object", async () => {
    const transport = { invoke: vi.fn(async () => null), subscribe: vi.fn() };
    vi.stubGlobal("window", { __VANTORIX_IPC__: transport });
    await invoke("logout");
    expect(transport.invoke).toHaveBeenCalledWith("logout", {});
  });
});
