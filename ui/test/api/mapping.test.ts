import { describe, expect, it, vi } from "vitest";
import { toBroadcast, toChannel, toImage, toRecords, toRecordsInSlices } from "../../src/api/mapping";

const emptyImage = { id: null, description: null, fallback: false, versions: [] };

describe("toBroadcast", () => {
  const required = {
    id: 7,
    title: "Tatort",
    starts_at: "2024-03-05T20:15:00+01:00",
    ends_at: "2024-03-05T21:45:00+01:00",
  };

  it("fills every field that the service leaves out", () => {
    expect(toBroadcast(required)).toEqual({
      id: 7,
      title: "Tatort",
      subtitle: null,
      startsAt: "2024-03-05T20:15:00+01:00",
      endsAt: "2024-03-05T21:45:00+01:00",
      recorded: false,
      files: [],
      image: emptyImage,
      description: null,
      channelID: null,
      duration: 0,
      roles: null,
      genre: null,
      seriesSeason: null,
      seriesNumber: null,
      country: null,
      productionYear: null,
      qualities: [],
    });
  });

  it("takes what the service sends, nested structures whole, and drops unknown keys", () => {
    const file = { file: "https://cdn.test/a.mp4", quality: "hd", quality_description: "HD", extra: 1 };
    const sent = {
      ...required,
      subtitle: "Der Fall",
      recorded: true,
      files: [file],
      image: { id: 3, description: "Bild", fallback: true, versions: [{ width: 250, url: "u" }], other: 1 },
      description: "Text",
      channel_id: 12,
      duration: 90,
      roles: [{ role: "Regie", people: "A" }],
      genre: { name: "Krimi" },
      series_season: 2,
      series_number: 5,
      country: "D",
      production_year: 2023,
      qualities: ["hd"],
      unknown_key: "x",
    };
    const before = JSON.stringify(sent);

    const broadcast = toBroadcast(sent);

    expect(broadcast).toMatchObject({
      subtitle: "Der Fall",
      recorded: true,
      files: [file],
      channelID: 12,
      seriesSeason: 2,
    });
    expect(broadcast.image).toEqual({
      id: 3,
      description: "Bild",
      fallback: true,
      versions: [{ width: 250, url: "u" }],
    });
    expect(broadcast).not.toHaveProperty("unknown_key");
    expect(JSON.stringify(sent)).toBe(before);
  });

  it.each([null, false, 0, ""])("reads recorded %j as false and files %j as empty", (value) => {
    expect(toBroadcast({ ...required, recorded: value, files: value, qualities: value })).toMatchObject({
      recorded: false,
      files: [],
      qualities: [],
    });
  });

  it.each([undefined, null, [], "x"])("fails on %j instead of a broadcast object", (value) => {
    expect(() => toBroadcast(value)).toThrow(TypeError);
  });
});

describe("records with numbers, flags or files the page cannot read", () => {
  const required = { id: 7, title: "Tatort", starts_at: "2024-03-05T20:15:00Z", ends_at: "2024-03-05T21:45:00Z" };

  it.each([
    ["an id sent as text", { id: "1006" }],
    ["a negative id", { id: -1 }],
    ["a fractional id", { id: 7.5 }],
    ["an id beyond exact integers", { id: 2 ** 53 }],
    ["no id", { id: undefined }],
    ["recorded sent as the text false", { recorded: "false" }],
    ["recorded sent as the text true", { recorded: "true" }],
    ["recorded sent as 1", { recorded: 1 }],
    ["a channel id sent as text", { channel_id: "12" }],
    ["a fractional channel id", { channel_id: 1.5 }],
    ["a duration sent as text", { duration: "90" }],
    ["a season sent as text", { series_season: "2" }],
    ["an episode sent as an object", { series_number: {} }],
    ["a production year sent as text", { production_year: "2023" }],
  ])("leaves out a broadcast with %s and says so", (_case, keys) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const records = toRecords([{ ...required, ...keys }, { ...required, id: 8 }], toBroadcast);
    expect(records.map((broadcast) => broadcast.id)).toEqual([8]);
    expect(warn).toHaveBeenCalledOnce();
  });

  it.each([1, 2, 3, 7])("maps a list in runs of %i as in one go, leaving out the same records", async (perTask) => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const list = [1, 2, "x", 4, 5, null, 7].map((id) => (typeof id === "number" ? { ...required, id } : id));
    const records = await toRecordsInSlices(list, toBroadcast, perTask);
    expect(records.map((broadcast) => broadcast.id)).toEqual([1, 2, 4, 5, 7]);
    expect(records).toEqual(toRecords(list, toBroadcast));
  });

  it.each([
    ["an id sent as text", { id: "5" }],
    ["recordable sent as the text false", { recordable: "false" }],
  ])("leaves out a channel with %s and says so", (_case, keys) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const records = toRecords([{ id: 5, name: "Das Erste", ...keys }, { id: 6, name: "ZDF" }], toChannel);
    expect(records.map((channel) => channel.id)).toEqual([6]);
    expect(warn).toHaveBeenCalledOnce();
  });

  it.each([
    [true, true],
    [false, false],
    [null, false],
  ])("reads recorded %j as %j", (recorded, expected) => {
    expect(toBroadcast({ ...required, recorded }).recorded).toBe(expected);
  });

  it("keeps a broadcast whose files include some without a quality or address, without those files", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const hd = { file: "https://cdn.test/hd.mp4", quality: "hd", quality_description: "HD" };
    const odd = { file: "https://cdn.test/x.mp4", quality: "xq" };
    const files = [
      { file: "https://cdn.test/nq.mp4", quality_description: "NQ" },
      hd,
      null,
      { file: "https://cdn.test/hq.mp4", quality: 3 },
      { quality: "ad" },
      "https://cdn.test/ad.mp4",
      odd,
    ];

    expect(toBroadcast({ ...required, recorded: true, files }).files).toEqual([hd, odd]);
    expect(warn).toHaveBeenCalledTimes(5);
  });

  it("gives a picture whose numbers or flags cannot be read the default, and says so", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const versions = [{ width: 250, url: "u" }];
    expect(toImage({ id: "3", versions })).toEqual(emptyImage);
    expect(toImage({ fallback: "false", versions })).toEqual(emptyImage);
    expect(warn).toHaveBeenCalledTimes(2);
  });
});

describe("toImage", () => {
  it.each([undefined, null])("gives the defaults for %j", (value) => {
    expect(toImage(value)).toEqual(emptyImage);
  });

  it.each([false, "", "https://img.test/a.jpg", 0, []])("gives the defaults for %j and says so", (value) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect(toImage(value)).toEqual(emptyImage);
    expect(warn).toHaveBeenCalledOnce();
  });
});

describe("toChannel", () => {
  it("gives a channel whose logo is not a record the default picture", () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect(toChannel({ id: 5, name: "Das Erste", logo: "logo.png", logo_inverted: false })).toMatchObject({
      logo: emptyImage,
      logoInverted: emptyImage,
    });
  });

  const logo = { id: 1, versions: [{ width: 100, url: "logo" }] };
  const inverted = { id: 2, versions: [{ width: 100, url: "inverted" }] };

  it.each([
    ["logo_inverted", { logo_inverted: inverted }, 2],
    ["logoInverted when logo_inverted is missing", { logoInverted: inverted }, 2],
    ["logoInverted when logo_inverted is null", { logo_inverted: null, logoInverted: inverted }, 2],
    ["no inverted logo", {}, null],
  ])("takes the inverted logo from %s", (_case, keys, id) => {
    const channel = toChannel({ id: 5, name: "Das Erste", logo, ...keys });
    expect(channel.logoInverted.id).toBe(id);
    expect(channel).toMatchObject({
      id: 5,
      name: "Das Erste",
      recordable: false,
      logo: { id: 1, fallback: false },
    });
  });
});
