// Buildings, vehicles, props and scenery in the pack's cartoon style. Each drawer fills the
// box (x, y, w, h) (top-left corner, y down), keeping its proportions: the drawing is scaled
// uniformly to fit, centred horizontally and standing on the bottom edge.
#pragma once

#include "tools/assets/art/characters.h"
#include "tools/assets/draw.h"

#include <functional>
#include <string>

namespace assets::art {

// Fits a canonical W0 x H0 drawing into a box (RAII: restores the context when it ends).
class Fit {
  public:
    Fit(Pen& p, double x, double y, double w, double h, double w0, double h0);
    ~Fit();
    double scale() const { return k_; }

  private:
    Pen& p_;
    double k_, lw_;
};

// --- Town map 1 places
void drawPlanetariumTower(Pen& p, double x, double y, double w, double h);  // 290 x 430
void drawPlanetariumDome(Pen& p, double x, double y, double w, double h,
                         double open);  // 260 x 190, open 0..1
void drawTheatre(Pen& p, double x, double y, double w, double h, bool curtainsOpen);  // 390 x 390
void drawCinema(Pen& p, double x, double y, double w, double h, double lights);       // 460 x 480
void drawMall(Pen& p, double x, double y, double w, double h);                        // 760 x 580
void drawMallLights(Pen& p, double x, double y, double w, double h,
                    int frame);                                      // 260 x 200 overlay
void drawTreehouse(Pen& p, double x, double y, double w, double h);  // 280 x 480
void drawFountain(Pen& p, double x, double y, double w, double h,
                  int spray);  // 300 x 170, spray 0..3
void drawCar(Pen& p, double x, double y, double w, double h, double wheelAngle,
             Color body);  // 150 x 100
void drawSeesaw(Pen& p, double x, double y, double w, double h, double tilt,
                bool kids);  // 200 x 92

// --- Props and scenery (canonical sizes in comments)
void drawTree(Pen& p, double x, double y, double w, double h, Color leaves);           // 160 x 220
void drawPine(Pen& p, double x, double y, double w, double h);                         // 120 x 220
void drawBush(Pen& p, double x, double y, double w, double h, Color leaves);           // 160 x 90
void drawFlowers(Pen& p, double x, double y, double w, double h, std::uint64_t seed);  // 160 x 80
void drawLamp(Pen& p, double x, double y, double w, double h);                         // 50 x 200
void drawMicStand(Pen& p, double x, double y, double w, double h);                     // 40 x 110
void drawGuitar(Pen& p, double cx, double cy, double size, double angle, Color body);
void drawSpeaker(Pen& p, double x, double y, double w, double h, double pulse);  // 100 x 140
void drawTelescope(Pen& p, double x, double y, double w, double h);              // 180 x 180
void drawRocket(Pen& p, double x, double y, double w, double h);                 // 120 x 220
void drawMoon(Pen& p, double x, double y, double w, double h);                   // 160 x 160
void drawStar(Pen& p, double cx, double cy, double r, Color c);
void drawBall(Pen& p, double cx, double cy, double r, Color a, Color b);
void drawBucketSpade(Pen& p, double x, double y, double w, double h);  // 160 x 150
void drawBench(Pen& p, double x, double y, double w, double h);        // 220 x 110
void drawBird(Pen& p, double cx, double cy, double size, Color c, bool wingsUp);
void drawTrafficLight(Pen& p, double x, double y, double w, double h);          // 70 x 220
void drawShoppingBag(Pen& p, double x, double y, double w, double h, Color c);  // 140 x 170
void drawCart(Pen& p, double x, double y, double w, double h);                  // 200 x 170
void drawGift(Pen& p, double x, double y, double w, double h, Color box,
              Color ribbon);                                                        // 140 x 140
void drawPopcornBucket(Pen& p, double x, double y, double w, double h, bool full);  // 200 x 240
void drawKernel(Pen& p, double cx, double cy, double size, double angle);      // unpopped kernel
void drawPuff(Pen& p, double cx, double cy, double size, std::uint64_t seed);  // popped popcorn
void drawBone(Pen& p, double cx, double cy, double size, double angle);
void drawDoghouse(Pen& p, double x, double y, double w, double h);  // 200 x 180
void drawAcorn(Pen& p, double cx, double cy, double size);
void drawCheese(Pen& p, double x, double y, double w, double h);  // 160 x 110
void drawJelly(Pen& p, double x, double y, double w, double h, Color c,
               double wobble);  // 160 x 150
void drawSpoon(Pen& p, double cx, double cy, double size, double angle);
void drawHay(Pen& p, double x, double y, double w, double h);  // 180 x 120
void drawCroissant(Pen& p, double cx, double cy, double size);
void drawOven(Pen& p, double x, double y, double w, double h, bool glow);  // 180 x 180
void drawBurger(Pen& p, double x, double y, double w, double h);           // 180 x 150
void drawFries(Pen& p, double x, double y, double w, double h);            // 110 x 150
void drawCookie(Pen& p, double cx, double cy, double r);
void drawCarrot(Pen& p, double cx, double cy, double size, double angle);
void drawEasel(Pen& p, double x, double y, double w, double h, int paintedStrokes);  // 180 x 240
void drawPalette(Pen& p, double cx, double cy, double size);
void drawBrush(Pen& p, double cx, double cy, double size, double angle, Color tip);
void drawPaintPot(Pen& p, double x, double y, double w, double h, Color paint);  // 110 x 110
void drawPicture(Pen& p, double x, double y, double w, double h);  // 200 x 160 framed painting
void drawBalloon(Pen& p, double cx, double cy, double r, Color c, double stringLen);
void drawFlowerPot(Pen& p, double x, double y, double w, double h, Color flower);  // 100 x 150
void drawMailbox(Pen& p, double x, double y, double w, double h);                  // 80 x 150
void drawCake(Pen& p, double x, double y, double w, double h);                     // 160 x 150
void drawTeacup(Pen& p, double x, double y, double w, double h);                   // 130 x 100
void drawNote(Pen& p, double cx, double cy, double size, Color c);                 // a music note
void drawMask(Pen& p, double cx, double cy, double size, bool happy);
void drawCrown(Pen& p, double x, double y, double w, double h);      // 150 x 100
void drawSpotlight(Pen& p, double x, double y, double w, double h);  // 120 x 160
void drawCloudShape(Pen& p, double cx, double cy, double w, double h, Color c);
void drawSparkle(Pen& p, double cx, double cy, double r, Color c);
void drawFence(Pen& p, double x, double y, double w, double h, Color c);
void drawWindmill(Pen& p, double x, double y, double w, double h, double angle);  // 220 x 360
void drawBoat(Pen& p, double x, double y, double w, double h);                    // 260 x 180
void drawFruitStand(Pen& p, double x, double y, double w, double h);              // 420 x 560
void drawLighthouse(Pen& p, double x, double y, double w, double h);              // 200 x 560

// A generic house: walls, roof, door and windows.
enum class Roof { Gable, Round, Flat, Dome };
struct HouseLook {
    Color wall = pal::cream;
    Color roof = pal::coral;
    Color door = pal::brown;
    Color window = pal::skyBlue;
    Roof roofKind = Roof::Gable;
    int windows = 2;
    bool chimney = false;
};
void drawHouse(Pen& p, double x, double y, double w, double h, const HouseLook& look);  // any size

// --- Town map 2: the friends' houses (drawn to their box).
void drawHotDogHouse(Pen& p, double x, double y, double w, double h, int frame);    // 480 x 340
void drawAcornHouse(Pen& p, double x, double y, double w, double h, int frame);     // 390 x 215
void drawJellyHouse(Pen& p, double x, double y, double w, double h, int frame);     // 390 x 490
void drawAlpacaBarn(Pen& p, double x, double y, double w, double h, int frame);     // 290 x 290
void drawBakery(Pen& p, double x, double y, double w, double h, int frame);         // 490 x 290
void drawBurgerHouse(Pen& p, double x, double y, double w, double h, int frame);    // 360 x 360
void drawCookieHouse(Pen& p, double x, double y, double w, double h, int frame);    // 360 x 420
void drawFamilyHouse(Pen& p, double x, double y, double w, double h, int frame);    // 190 x 225
void drawBalloonHouse(Pen& p, double x, double y, double w, double h, int frame);   // 170 x 380
void drawPipsyHouse(Pen& p, double x, double y, double w, double h, int frame);     // 470 x 640
void drawPainterCorner(Pen& p, double x, double y, double w, double h, int frame);  // 270 x 175
void drawRabbitEar(Pen& p, double x, double y, double w, double h, bool left);      // 70 x 170

// A mound standing on the bottom edge of a w x h picture: its top is a soft wave that comes
// down to `edge` x h at both ends; a lighter band, grass tufts and flowers decorate it.
void drawMound(Pen& p, double w, double h, double edge, double phase, Color fill,
               std::uint64_t seed, int flowers, Color flowerA, Color flowerB);

// Rolling hills: a filled band whose top edge is a smooth wave, from y = top + amplitude.
void drawHillBand(Pen& p, double w, double h, double baseTop, double amplitude, int bumps,
                  double phase, Color fill, bool outline);

}  // namespace assets::art
