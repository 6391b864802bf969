import { beforeEach, describe, expect, it } from "vitest";
import { ApiError } from "../../src/api/apiError";
import { apiRequest, requestHeaders, setClientToken } from "../../src/api/request";
import { deleteArchive, getArchive, getBroadcast, getChannels, login } from "../../src/api/serviceClient";
import { installFakeBridge, type FakeBridge } from "../support/fakeBridge";
import { json, serveHttp, type ServiceAnswer, type ServiceRequest } from "../support/fakeService";

let bridge: FakeBridge;

beforeEach(() => {
  bridge = installFakeBridge();
  setClientToken(null);
});

function serve(answer: ServiceAnswer): ServiceRequest[] {
  return serveHttp(bridge, () => answer);
}

describe("header set", () => {
  const fixed = {
    Accept: "application/json",
    "Content-Type": "application/json",
    "X-Api-Key": "MovraDownloaderClientKey",
    "User-Agent": "MOVRADownloader/2.0.0",
  };

  it.each([
    ["no token", null, fixed],
    ["an empty token", "", fixed],
    ["a token", "abc123", { ...fixed, Authorization: "Token token=abc123" }],
  ])("with %s", async (_case, token, expected) => {
    const requests = serve(json({}));
    setClientToken(token);

    await getArchive();
    await deleteArchive(5);

    expect(requests.map((request) => request.headers)).toEqual([expected, expected]);
  });
});

describe("operations", () => {
  it.each([
    [
      () => login("a@b.de", "geheim"),
      "POST",
      "/app_api/v1/auth_token.json",
      '{"auth_token":{"email":"a@b.de","password":"geheim"}}',
    ],
    [() => getArchive(), "GET", "/app_api/v1/archived_broadcasts.json", null],
    [() => deleteArchive(42), "DELETE", "/app_api/v1/archived_broadcasts/42.json", null],
    [() => getBroadcast(42), "GET", "/app_api/v1/broadcasts/42.json", null],
    [() => getChannels(), "GET", "/app_api/v1/channels.json", null],
  ])("%#: %s %s", async (operation, method, path, body) => {
    const requests = serve(json({}));
    await operation();
    expect(requests).toEqual([expect.objectContaining({ method, url: `https://www.movra.de${path}`, body })]);
  });

  it("refuses an id that is not a whole number before sending anything", async () => {
    serve(json({}));
    await expect(getBroadcast(1.5)).rejects.toThrow(RangeError);
    await expect(deleteArchive(-1)).rejects.toThrow(RangeError);
    expect(bridge.calls).toEqual([]);
  });
});

describe("answers", () => {
  it.each([
    ["a JSON body", { body: '{"a":[1]}' }, { a: [1] }],
    ["204 without body", { status: 204 }, null],
    ["a body that is not JSON", { body: "<html>" }, null],
  ])("%s", async (_case, answer, expected) => {
    serve(answer);
    expect(await apiRequest("/x")).toEqual(expected);
  });

  it.each([
    ["errors from the body", { status: 422, body: '{"errors":["A","B"]}' }, ["A", "B"], "A, B"],
    ["an empty errors list", { status: 422, body: '{"errors":[]}' }, [], ""],
    ["the status text without a body", { status: 404, statusText: "Not Found" }, ["Not Found"], "Not Found"],
    ["the status code without a status text", { status: 404 }, ["HTTP 404"], "HTTP 404"],
    ["false-like errors", { status: 500, statusText: "Oops", body: '{"errors":null}' }, ["Oops"], "Oops"],
    ["errors given as one text", { status: 422, body: '{"errors":"kaputt"}' }, ["kaputt"], "kaputt"],
    [
      "errors given per field",
      { status: 422, body: '{"errors":{"email":["ungültig"],"password":"fehlt"}}' },
      ["ungültig", "fehlt"],
      "ungültig, fehlt",
    ],
    [
      "errors that are not texts",
      { status: 422, body: '{"errors":[7,{"a":1}]}' },
      ["7", '{"a":1}'],
      '7, {"a":1}',
    ],
  ])("a failed answer takes %s", async (_case, answer, errors, message) => {
    serve(answer);
    const failure = await apiRequest("/x").catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ status: answer.status, errors, message, unauthorized: false });
  });

  it("marks exactly a 401 as unauthorized", async () => {
    serve({ status: 401, body: '{"errors":["Bitte anmelden"]}' });
    await expect(apiRequest("/x")).rejects.toMatchObject({ status: 401, unauthorized: true });
  });

  it("passes a failure of the fetch bridge on unchanged, not as ApiError", async () => {
    bridge.handle("plugin:http|fetch", () => {
      throw "error sending request";
    });
    await expect(apiRequest("/x")).rejects.toBe("error sending request");
  });
});

it("a request under way keeps the headers it was sent with", async () => {
  const requests = serve(json({}));
  setClientToken("first");
  const pending = getArchive();
  setClientToken(null);
  await pending;
  expect(requests[0]!.headers.Authorization).toBe("Token token=first");
  expect(requestHeaders().Authorization).toBeUndefined();
});
