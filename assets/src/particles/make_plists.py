#!/usr/bin/python3
"""Writes the two particle files. Usage: make_plists.py OUTDIR.
Each is an XML property list holding one dictionary of emitter settings, under the keys the game's
particle reader takes (engine/core/particle.cpp): the emitter type, how many particles live at once
and for how long the system emits, their lifespan, angle, speed, gravity and spread around the
source, start and finish colour, size and rotation, the blend function and the texture file, most
of them with a variance beside them.
Colours are 0..1; angles in degrees (90 = up); sizes in pixels; times in seconds.
blendFunc 770/1 = GL_SRC_ALPHA/GL_ONE (additive glow), 770/771 = normal alpha blending."""
import sys
import os

COMMON = dict(emitterType=0, sourcePositionx=0.0, sourcePositiony=0.0,
              radialAcceleration=0.0, radialAccelVariance=0.0,
              tangentialAcceleration=0.0, tangentialAccelVariance=0.0,
              maxRadius=0.0, maxRadiusVariance=0.0, minRadius=0.0, minRadiusVariance=0.0,
              rotatePerSecond=0.0, rotatePerSecondVariance=0.0,
              finishParticleSizeVariance=0.0, rotationStartVariance=0.0, rotationEndVariance=0.0,
              startColorVarianceAlpha=0.0, finishColorVarianceRed=0.0, finishColorVarianceGreen=0.0,
              finishColorVarianceBlue=0.0, finishColorVarianceAlpha=0.0)

# Confetti fountain: rises from 200 units below the bottom edge across the lower half of the
# screen, falls back under gravity; all colours (large colour variance); 2.5 s of emission.
PARTY = dict(COMMON, configName="Party_done_particle", textureFileName="particle_confetti.png",
             maxParticles=160, duration=2.5, particleLifespan=2.6, particleLifespanVariance=0.4,
             angle=90.0, angleVariance=22.0, speed=640.0, speedVariance=110.0,
             gravityx=0.0, gravityy=-320.0, sourcePositionVariancex=420.0, sourcePositionVariancey=0.0,
             startColorRed=0.75, startColorGreen=0.6, startColorBlue=0.6, startColorAlpha=1.0,
             startColorVarianceRed=0.25, startColorVarianceGreen=0.4, startColorVarianceBlue=0.4,
             finishColorRed=1.0, finishColorGreen=0.85, finishColorBlue=0.4, finishColorAlpha=0.0,
             startParticleSize=26.0, startParticleSizeVariance=10.0, finishParticleSize=18.0,
             rotationStart=0.0, rotationStartVariance=180.0, rotationEnd=540.0, rotationEndVariance=360.0,
             blendFuncSource=770, blendFuncDestination=771)

# Star burst for taps: 0.3 s of emission, stars fly out in all directions and fade within 0.8 s.
TOOL = dict(COMMON, configName="ToolCompleteParticle", textureFileName="particle_star.png",
            maxParticles=40, duration=0.3, particleLifespan=0.55, particleLifespanVariance=0.2,
            angle=90.0, angleVariance=180.0, speed=260.0, speedVariance=80.0,
            gravityx=0.0, gravityy=-150.0, sourcePositionVariancex=12.0, sourcePositionVariancey=12.0,
            startColorRed=1.0, startColorGreen=0.85, startColorBlue=0.25, startColorAlpha=1.0,
            startColorVarianceRed=0.0, startColorVarianceGreen=0.15, startColorVarianceBlue=0.25,
            finishColorRed=1.0, finishColorGreen=0.55, finishColorBlue=0.85, finishColorAlpha=0.0,
            startParticleSize=44.0, startParticleSizeVariance=14.0, finishParticleSize=12.0,
            rotationStart=0.0, rotationEnd=270.0, rotationEndVariance=90.0,
            blendFuncSource=770, blendFuncDestination=1)


def plist(d):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>']
    for k in sorted(d):
        v = d[k]
        out.append(f"\t<key>{k}</key>")
        if isinstance(v, str):
            out.append(f"\t<string>{v}</string>")
        elif isinstance(v, int):
            out.append(f"\t<integer>{v}</integer>")
        else:
            out.append(f"\t<real>{v}</real>")
    out += ["</dict>", "</plist>", ""]
    return "\n".join(out)


if __name__ == "__main__":
    for name, d in (("Party_done_particle", PARTY), ("ToolCompleteParticle", TOOL)):
        with open(os.path.join(sys.argv[1], name + ".plist"), "w") as f:
            f.write(plist(d))
