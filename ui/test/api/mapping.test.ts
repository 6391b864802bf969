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

describe("odd service answers", () => {
  const required = { id: 7, title: "Tatort", starts_at: "2024-03-05T20:15:00Z", ends_at: "2024-03-05T21:45:00Z" };

  it.each([
    ["true", true, true],
    ["1", true, 1],
    ["the text false", true, "false"],
    ["the text 0", true, "0"],
    ["an empty list", true, []],
    ["an empty object", true, {}],
    ["false", false, false],
    ["0", false, 0],
    ["the empty text", false, ""],
    ["null", false, null],
    ["an absent key", false, undefined],
  ])("reads a flag sent as %s as %s", (_case, expected, value) => {
    expect(toBroadcast({ ...required, recorded: value }).recorded).toBe(expected);
    expect(toImage({ fallback: value }).fallback).toBe(expected);
    expect(toChannel({ id: 5, name: "Das Erste", recordable: value }).recordable).toBe(expected);
  });

  it.each([
    ["an id sent as numeric text", { id: "1006" }, { id: 1006 }],
    ["a channel id sent as text", { channel_id: "12" }, { channelID: 12 }],
    ["a fractional channel id", { channel_id: 1.5 }, { channelID: null }],
    ["a channel id that is no number", { channel_id: "ARD" }, { channelID: null }],
    ["a duration sent as text", { duration: "90" }, { duration: 90 }],
    ["a fractional duration sent as text", { duration: " 1.5 " }, { duration: 1.5 }],
    ["a duration that is no number", { duration: "90 min" }, { duration: 0 }],
    ["a duration sent as an object", { duration: {} }, { duration: 0 }],
    ["a duration sent as true", { duration: true }, { duration: 0 }],
    ["a season sent as text", { series_season: "2" }, { seriesSeason: 2 }],
    ["an episode sent as an object", { series_number: {} }, { seriesNumber: null }],
    ["an episode sent as the empty text", { series_number: "" }, { seriesNumber: null }],
    ["a production year sent as text", { production_year: "2023" }, { productionYear: 2023 }],
    ["a production year in hexadecimal", { production_year: "0x7e7" }, { productionYear: null }],
  ])("keeps a broadcast with %s", (_case, keys, expected) => {
    const records = toRecords([{ ...required, id: 8 }, { ...required, ...keys }], toBroadcast);
    expect(records).toHaveLength(2);
    expect(records[1]).toMatchObject(expected);
  });

  it("keeps a picture whose id is no number, with its versions", () => {
    const versions = [{ width: 250, url: "u" }];
    const broadcast = toBroadcast({ ...required, image: { id: "abc", fallback: 1, versions } });
    expect(broadcast.image).toEqual({ id: null, description: null, fallback: true, versions });
    expect(toImage({ id: "3", versions }).id).toBe(3);
  });

  it.each([
    ["no id", { id: undefined }],
    ["a null id", { id: null }],
    ["a negative id", { id: -1 }],
    ["a negative id sent as text", { id: "-3" }],
    ["a fractional id", { id: 7.5 }],
    ["an id beyond exact integers", { id: 2 ** 53 }],
    ["an id beyond exact integers sent as text", { id: "9007199254740993" }],
    ["an id that is no number", { id: "abc" }],
    ["an id sent as the empty text", { id: "" }],
    ["an id sent as true", { id: true }],
  ])("leaves out only a broadcast with %s, and says so", (_case, keys) => {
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

  it("lists every entry of an archive with odd but usable numbers and flags", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const archive = [
      { ...required, id: "1006", recorded: "false", duration: "90" },
      { ...required, id: 1007, recorded: 1, channel_id: "12", series_season: "2", production_year: "2023" },
      { ...required, id: 1008, recorded: true, image: { id: "abc", versions: [] } },
      "not a broadcast",
      null,
      { ...required, id: "unknown" },
    ];

    const records = toRecords(archive, toBroadcast);

    expect(records.map(({ id, recorded }) => [id, recorded])).toEqual([
      [1006, true],
      [1007, true],
      [1008, true],
    ]);
    expect(warn).toHaveBeenCalledTimes(3);
  });

  it.each([
    ["an id sent as text", { id: "5" }, { id: 5 }],
    ["recordable sent as 1", { recordable: 1 }, { recordable: true }],
    ["recordable sent as the text false", { recordable: "false" }, { recordable: true }],
    ["a logo whose id is no number", { logo: { id: "abc" } }, { logo: { id: null } }],
  ])("keeps a channel with %s", (_case, keys, expected) => {
    const records = toRecords([{ id: 6, name: "ZDF" }, { id: 5, name: "Das Erste", ...keys }], toChannel);
    expect(records).toHaveLength(2);
    expect(records[1]).toMatchObject(expected);
  });

  it.each([
    ["no id", {}],
    ["an id that is no number", { id: "ard" }],
  ])("leaves out a channel with %s, and says so", (_case, keys) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const records = toRecords([{ name: "Das Erste", ...keys }, { id: 6, name: "ZDF" }], toChannel);
    expect(records.map((channel) => channel.id)).toEqual([6]);
    expect(warn).toHaveBeenCalledOnce();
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

  it("keeps a recording none of whose files has a quality, as one without files", () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const files = [{ file: "https://cdn.test/a.mp4" }, { file: "https://cdn.test/b.mp4", quality: null }];
    const records = toRecords([{ ...required, recorded: true, files, qualities: ["hd", "hq"] }], toBroadcast);
    expect(records).toHaveLength(1);
    expect(records[0]).toMatchObject({ recorded: true, files: [], qualities: ["hd", "hq"] });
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
