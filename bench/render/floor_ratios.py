"""Prints the room benchmarks of one render_bench run (its --benchmark_out JSON) as a table: the
median wall time of each room on GL and on SDL_Renderer, each as a multiple of BM_FloorQuad,
and how many times faster GL is, on wall time and on the CPU time of all threads (llvmpipe's
rasterising threads with ours; on a shared machine the steadier of the two).
Usage: floor_ratios.py RUN.json"""
import json
import sys


def medians(path):
    with open(path, encoding="utf-8") as f:
        run = json.load(f)
    out = {}
    for b in run["benchmarks"]:
        if b.get("aggregate_name", "median") != "median":
            continue
        name = b["run_name"].replace("/real_time", "")
        out[name] = b
    return out


def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale


def main(path):
    m = medians(path)
    floor = ms(m["BM_FloorQuad"])
    print("floor (BM_FloorQuad): %.2f ms (all threads' CPU %.2f ms), %s" % (
        floor, m["BM_FloorQuad"].get("all_threads_cpu_ms", 0), m["BM_FloorQuad"].get("label", "")))
    if "BM_FloorQuadOpaque" in m:
        print("the same quad of a fully opaque image (drawn unblended): %.2f ms" % ms(m["BM_FloorQuadOpaque"]))
    print("| room | GL ms | GL / floor | draw calls | overdraw (screens) | SDL_Renderer ms | SDL / floor "
          "| GL speed-up | GL speed-up, CPU | SDL trimmed ms | GL speed-up over it |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    order = ["spa", "makeup", "salon", "dressup"]
    rooms = sorted((n.split("/", 1)[1] for n in m if n.startswith("BM_RoomGL/")),
                   key=lambda r: (order.index(r) if r in order else len(order), r))
    for room in rooms:
        gl = m["BM_RoomGL/" + room]
        sdl = m.get("BM_RoomSdlRenderer/" + room)
        trimmed = m.get("BM_RoomSdlRendererTrimmed/" + room)
        row = [room, "%.2f" % ms(gl), "%.2fx" % (ms(gl) / floor), "%d" % gl.get("draw_calls", 0),
               "%.2f" % gl.get("overdraw", 0)]
        cpu = lambda b: b.get("all_threads_cpu_ms", 0)
        row += ["%.2f" % ms(sdl), "%.2fx" % (ms(sdl) / floor), "%.2fx" % (ms(sdl) / ms(gl)),
                "%.2fx" % (cpu(sdl) / cpu(gl)) if cpu(gl) else ""] if sdl else ["", "", "", ""]
        row += ["%.2f" % ms(trimmed), "%.2fx" % (ms(trimmed) / ms(gl))] if trimmed else ["", ""]
        print("| " + " | ".join(row) + " |")
    t = m.get("BM_TextureBytesAfterAllRooms/iterations:1")
    if t:
        print("texture bytes after all four rooms: CPU %.1f MB, GPU %.1f MB (whole images: %.1f MB, %d textures)" % (
            t["cpu_MB"], t["gpu_MB"], t["whole_MB"], t["textures"]))


if __name__ == "__main__":
    main(sys.argv[1])
