// SCENA articles 19 to 31: each runs the article page with its own content.
#include "articles/article_page.h"
#include "articles/articles.h"

void scena_article_19() { article_page(scena_articles[18]); }
void scena_article_20() { article_page(scena_articles[19]); }
void scena_article_21() { article_page(scena_articles[20]); }
void scena_article_22() { article_page(scena_articles[21]); }
void scena_article_23() { article_page(scena_articles[22]); }
void scena_article_24() { article_page(scena_articles[23]); }
void scena_article_25() { article_page(scena_articles[24]); }
void scena_article_26() { article_page(scena_articles[25]); }
void scena_article_27() { article_page(scena_articles[26]); }
void scena_article_28() { article_page(scena_articles[27]); }
void scena_article_29() { article_page(scena_articles[28]); }
void scena_article_30() { article_page(scena_articles[29]); }
void scena_article_31() { article_page(scena_articles[30]); }
