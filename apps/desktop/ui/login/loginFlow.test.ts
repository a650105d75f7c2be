import { afterEach, describe, expect, it, vi } from "vitest";
import en from "../i18n/en.json";
import { cleanCode, LOGIN_ERROR_KEYS, loginErrorKey, readRememberedEmail, rememberEmail } from "./loginFlow";

describe("loginErrorKey", () => {
  it("every key has its English text", () => {
    expect(LOGIN_ERROR_KEYS.filter((key) => !(key in en.login.errors))).toEqual([]);
    expect(Object.keys(en.login.errors).sort()).toEqual([...LOGIN_ERROR_KEYS].sort());
  });

  it.each([
    ["a sign-in key", "wrongCode", "wrongCode"],
    ["the dispatcher's refusal", "invalid args `code` for command `sign_in_mfa`: missing field", "failed"],
    ["an empty text", "", "failed"],
    ["a key of another family", "bexio.failed", "failed"],
    ["a name every object has", "constructor", "failed"],
    ["an error object", new Error("wrongCode"), "failed"],
    ["nothing", undefined, "failed"],
  ])("%s", (_, rejection, key) => {
    expect(loginErrorKey(rejection)).toBe(key);
  });
});

describe("the remembered e-mail", () => {
  afterEach(() => vi.unstubAllGlobals());

  function storage(): Storage {
    const values = new Map<string, string>();
    return {
      getItem: (key: string) => values.get(key) ?? null,
      setItem: (key: string, value: string) => void values.set(key, value),
    } as Storage;
  }

  it("is kept without the blanks around it", () => {
    vi.stubGlobal("localStorage", storage());
    rememberEmail("  anna@example.ch ");
    expect(localStorage.getItem("vantorix.email")).toBe("anna@example.ch");
    expect(readRememberedEmail()).toBe("anna@example.ch");
  });

  it("is empty when nothing was kept or the storage fails", () => {
    vi.stubGlobal("localStorage", storage());
    expect(readRememberedEmail()).toBe("");
    const broken = {
      getItem: () => {
        throw new DOMException("denied", "SecurityError");
      },
      setItem: () => {
        throw new DOMException("full", "QuotaExceededError");
      },
    };
    vi.stubGlobal("localStorage", broken);
    expect(readRememberedEmail()).toBe("");
    expect(() => rememberEmail("anna@example.ch")).not.toThrow();
  });
});

it("a code loses every white space, and nothing else", () => {
  expect(cleanCode(" 123\t456\n")).toBe("123456");
  expect(cleanCode("12a 4")).toBe("12a4");
});
